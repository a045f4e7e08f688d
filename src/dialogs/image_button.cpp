#include "dialogs/image_button.h"

#include "common/log.h"
#include "seams/launch_service.h"

namespace qh {
namespace {

// The extension from the last "." of the file name, as the shell would see it.
std::wstring_view Extension(std::wstring_view path) {
  size_t dot = path.find_last_of(L".\\/:");
  if (dot == std::wstring_view::npos || path[dot] != L'.') return {};
  return path.substr(dot);
}

std::wstring FolderOf(const std::wstring& path) {
  size_t slash = path.find_last_of(L"\\/:");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

}  // namespace

IBtn::IBtn(ui::Component* owner) : Image(owner) { SetBounds(Left(), Top(), 80, 25); }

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
  if (Extension(FPath) == L".exe") request.folder = FolderOf(FPath);
  try {
    INT_PTR answer = Launcher().Launch(request);
    if (answer <= 32) DebugLog(L"IBtn: could not open " + FPath + L" (" + std::to_wstring(answer) + L")");
  } catch (const std::exception&) {
    DebugLog(L"IBtn: could not open " + FPath);
  }
}

}  // namespace qh
