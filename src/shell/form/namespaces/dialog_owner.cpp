#include "shell/form/namespaces/dialog_owner.h"

#include "shell/form/main_form.h"

namespace qh::bridge {

HWND DialogOwner(TfrmMain* form) { return form ? form->Handle() : nullptr; }

ui::Form* DialogOwnerForm(TfrmMain* form) { return form; }

}  // namespace qh::bridge
