#include "browser/component/window_parent.h"
#include "shell/form/brindle_drop_target.h"
#include "shell/form/main_form.h"
#include "shell/services/shell_routines.h"

namespace qh {

// On the deepest child of the host window that is ours: the browser's own
// window when it lives in this process; a real engine's input window lives in
// its own process, and a drop there reaches the target on its parent. A
// refusal is logged where the registration is made.
void TfrmMain::RegisterFileDropTarget() {
  RevokeFileDropTarget();
  HWND window = FindDeepestChildWindow(WVWindowParent1->Handle());
  auto target = ComPtr<IDropTarget>::Adopt(
      new TBrindleDropTarget([this](const std::wstring& statement) { RunHostStatement(statement); }));
  if (!RegisterDropTarget(window, target.get())) return;
  FDropTarget = std::move(target);
  FDropTargetHWND = window;
}

void TfrmMain::RevokeFileDropTarget() {
  if (!FDropTargetHWND) return;
  RevokeDropTarget(FDropTargetHWND);
  FDropTargetHWND = nullptr;
  FDropTarget = nullptr;
}

}  // namespace qh
