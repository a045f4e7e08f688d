#pragma once
#include <windows.h>

namespace qh {
class TfrmMain;
namespace ui {
class Form;
}
}

namespace qh::bridge {

// The window that owns the bridge's dialogs: the main form's, none without one.
// Throws qh::Failure, so the request shows no dialog, when the page that asked
// has been left: its question must not appear over another page.
HWND DialogOwner(TfrmMain* form);
// The same as a form of the window layer, for the forms the bridge builds.
ui::Form* DialogOwnerForm(TfrmMain* form);
// Throws as DialogOwner does, for a dialog that takes no owner from here.
void RequireAskingPageShown(TfrmMain* form);

}  // namespace qh::bridge
