#include "shell/form/namespaces/dialog_owner.h"

#include "common/failure.h"
#include "shell/form/main_form.h"

namespace qh::bridge {

void RequireAskingPageShown(TfrmMain* form) {
  if (form && form->RequestDocumentGone()) throw Failure(L"No dialog: the page that asked has been left");
}

HWND DialogOwner(TfrmMain* form) {
  RequireAskingPageShown(form);
  return form ? form->Handle() : nullptr;
}

ui::Form* DialogOwnerForm(TfrmMain* form) {
  RequireAskingPageShown(form);
  return form;
}

}  // namespace qh::bridge
