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
HWND DialogOwner(TfrmMain* form);
// The same as a form of the window layer, for the forms the bridge builds.
ui::Form* DialogOwnerForm(TfrmMain* form);

}  // namespace qh::bridge
