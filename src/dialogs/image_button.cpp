#include "dialogs/image_button.h"

#include "common/log.h"
#include "common/path_text.h"
#include "seams/launch_service.h"

namespace qh {

IBtn::IBtn(ui::Component* owner) : Image(owner) { SetBounds(Scaled(ui::Bounds{0, 0, 80, 25})); }

void IBtn::MD() {
  if (pressed_) return;
  pressed_ = true;
  pressedDown_ = FMoveDown;
  pressedRight_ = FMoveRight;
  SetBounds(Left() + pressedRight_, Top() + pressedDown_, Width(), Height());
}

void IBtn::MU() {
  if (!pressed_) return;
  pressed_ = false;
  SetBounds(Left() - pressedRight_, Top() - pressedDown_, Width(), Height());
}

void IBtn::MouseDown(ui::MouseButton button, unsigned shift, int x, int y) {
  auto life = LifeToken();
  Image::MouseDown(button, shift, x, y);
  if (life.expired()) return;
  MD();
  if (!FPath.empty()) OpenPath();
}

void IBtn::MouseUp(ui::MouseButton button, unsigned shift, int x, int y) {
  auto life = LifeToken();
  Image::MouseUp(button, shift, x, y);
  if (life.expired()) return;
  MU();
}

// A program is started in its own folder. That folder is given to the program
// rather than made the current folder of this process, and a failure is only
// reported: a mouse handler must not throw.
void IBtn::OpenPath() const {
  LaunchRequest request;
  request.verb = L"open";
  request.file = FPath;
  request.show = SW_SHOW;
  if (FileExtensionOf(FPath) == L".exe") request.folder = FolderPartOf(FPath);
  try {
    INT_PTR answer = Launcher().Launch(request);
    if (answer <= 32) DebugLog(L"IBtn: could not open " + FPath + L" (" + std::to_wstring(answer) + L")");
  } catch (const std::exception&) {
    DebugLog(L"IBtn: could not open " + FPath);
  }
}

}  // namespace qh
