/*
 * Returns the main form's window handle, or null without a form, as dialog owner.
 */
#include "bridge/dialog_owner.h"

#include "shell/main_form.h"

namespace qh::bridge {

HWND DialogOwner(TfrmMain* form) { return form ? form->Handle() : nullptr; }

ui::Form* DialogOwnerForm(TfrmMain* form) { return form; }

}  // namespace qh::bridge
