#include "bridge/dialog_owner.h"

namespace qh::bridge {

HWND DialogOwner(TfrmMain* form) {
  (void)form;
  return nullptr;
}

ui::Form* DialogOwnerForm(TfrmMain* form) {
  (void)form;
  return nullptr;
}

}  // namespace qh::bridge
