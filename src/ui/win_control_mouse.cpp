// How a windowed control routes the mouse to itself and to its non-windowed children.
#include <windows.h>
#include <windowsx.h>

#include <utility>

#include "ui/menu.h"
#include "ui/win_control.h"

namespace qh::ui {
namespace {

// Translates the MK_* flags of a mouse message's wParam into the layer's shift set. Alt is not
// among those flags, so it is read from the keyboard state, where a negative value means the key
// is down.
unsigned ShiftFromKeys(WPARAM keys) {
  unsigned shift = 0;
  if (keys & MK_SHIFT) shift |= ssShift;
  if (keys & MK_CONTROL) shift |= ssCtrl;
  if (keys & MK_LBUTTON) shift |= ssLeft;
  if (keys & MK_RBUTTON) shift |= ssRight;
  if (keys & MK_MBUTTON) shift |= ssMiddle;
  if (GetKeyState(VK_MENU) < 0) shift |= ssAlt;
  return shift;
}

struct MouseMessage {
  UINT message;
  MouseButton button;
  enum Kind { Move, Down, Up, Double } kind;
};

// One entry for each message HandleMouse accepts. The move entry carries Left only to fill the
// field, since the Move cases never look at the button.
constexpr MouseMessage kMouseMessages[] = {
    {WM_MOUSEMOVE, MouseButton::Left, MouseMessage::Move},
    {WM_LBUTTONDOWN, MouseButton::Left, MouseMessage::Down},
    {WM_LBUTTONUP, MouseButton::Left, MouseMessage::Up},
    {WM_LBUTTONDBLCLK, MouseButton::Left, MouseMessage::Double},
    {WM_RBUTTONDOWN, MouseButton::Right, MouseMessage::Down},
    {WM_RBUTTONUP, MouseButton::Right, MouseMessage::Up},
    {WM_RBUTTONDBLCLK, MouseButton::Right, MouseMessage::Double},
    {WM_MBUTTONDOWN, MouseButton::Middle, MouseMessage::Down},
    {WM_MBUTTONUP, MouseButton::Middle, MouseMessage::Up},
    {WM_MBUTTONDBLCLK, MouseButton::Middle, MouseMessage::Double},
};

// Linear search over the table; any message not listed gives nullptr.
const MouseMessage* FindMouseMessage(UINT message) {
  for (const MouseMessage& entry : kMouseMessages)
    if (entry.message == message) return &entry;
  return nullptr;
}

}  // namespace

// Answers WM_SETCURSOR only for this window's own client area; for child windows or the frame,
// nullopt leaves the choice to the default handling. A captured child keeps its cursor even after
// the pointer has left it. The control's own cursor is the fallback, and with none the default
// handling picks one.
std::optional<LRESULT> WinControl::HandleSetCursor(WPARAM wParam, LPARAM lParam) {
  if (reinterpret_cast<HWND>(wParam) != window_ || LOWORD(lParam) != HTCLIENT) return std::nullopt;
  POINT point;
  GetCursorPos(&point);
  ::ScreenToClient(window_, &point);
  Control* graphic = captured_ ? captured_ : GraphicControlAt(point);
  HCURSOR cursor = (graphic && graphic->Cursor()) ? graphic->Cursor() : Cursor();
  if (!cursor) return std::nullopt;
  ::SetCursor(cursor);
  return TRUE;
}

// Leaves the old child before entering the new one, so at most one child is hovered; setting the
// same child again raises nothing.
void WinControl::SetHovered(Control* control) {
  if (control == hovered_) return;
  Control* previous = std::exchange(hovered_, control);
  if (previous) previous->MouseLeave();
  if (control) control->MouseEnter();
}

// The entry is dereferenced without a check, so only messages listed in kMouseMessages may be
// routed here. The first message after the mouse comes in asks for one WM_MOUSELEAVE and raises
// the control's MouseEnter once.
std::optional<LRESULT> WinControl::HandleMouse(UINT message, WPARAM wParam, LPARAM lParam) {
  const MouseMessage& mouse = *FindMouseMessage(message);
  POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  unsigned shift = ShiftFromKeys(wParam);
  if (!mouseInside_) {
    mouseInside_ = true;
    TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, window_, 0};
    TrackMouseEvent(&track);
    MouseEnter();
  }
  // While a child holds the capture, every message goes to it and hovering stays where it was.
  Control* target = captured_ ? captured_ : GraphicControlAt(point);
  if (!captured_) SetHovered(target);
  if (!target) {
    // The control's own input.
    switch (mouse.kind) {
      case MouseMessage::Move:
        MouseMove(shift, point.x, point.y);
        break;
      case MouseMessage::Down:
        // A press counts towards a click only in windows of our own class; in subclassed system
        // windows pressed_ stays false, so no Click is raised here.
        if (mouse.button == MouseButton::Left) pressed_ = ownClass_;
        MouseDown(mouse.button, shift, point.x, point.y);
        break;
      case MouseMessage::Double:
        MouseDown(mouse.button, shift | ssDouble, point.x, point.y);
        if (mouse.button == MouseButton::Left) DblClick();
        break;
      case MouseMessage::Up: {
        // The exchange both reads and clears the press, so a second release without a press raises
        // no click. The release must also fall inside the client area: with a 100 by 50 client, a
        // release at (100, 10) does not click.
        bool click = mouse.button == MouseButton::Left && std::exchange(pressed_, false);
        MouseUp(mouse.button, shift, point.x, point.y);
        if (click && point.x >= 0 && point.y >= 0 && point.x < ClientWidth() &&
            point.y < ClientHeight())
          Click();
        break;
      }
    }
    // nullopt passes the message on, so the default handling still sees the control's own input.
    return std::nullopt;
  }
  // Converts to the child's coordinates: a child at (20, 30) sees the client point (25, 40) as (5,
  // 10).
  int x = point.x - target->Left();
  int y = point.y - target->Top();
  switch (mouse.kind) {
    case MouseMessage::Move:
      target->MouseMove(shift, x, y);
      break;
    case MouseMessage::Down:
      // A left press captures the mouse for the window, so the child still gets the release when
      // it happens outside the window.
      if (mouse.button == MouseButton::Left) {
        captured_ = target;
        ::SetCapture(window_);
      }
      target->MouseDown(mouse.button, shift, x, y);
      break;
    case MouseMessage::Double:
      target->MouseDown(mouse.button, shift | ssDouble, x, y);
      if (mouse.button == MouseButton::Left) target->DblClick();
      break;
    case MouseMessage::Up: {
      // A click needs the release to reach the same child that took the left press.
      bool click = mouse.button == MouseButton::Left && captured_ == target;
      if (click) {
        captured_ = nullptr;
        if (GetCapture() == window_) ReleaseCapture();
      }
      // The token tells whether MouseUp destroyed the child; in that case Click is skipped. The
      // bounds test uses the unconverted client point, because GetBounds is in the parent's
      // coordinates.
      auto life = target->LifeToken();
      target->MouseUp(mouse.button, shift, x, y);
      if (click && !life.expired() && target->GetBounds().Contains(point)) target->Click();
      break;
    }
  }
  // A right button still raises WM_CONTEXTMENU through the default handling.
  return mouse.button == MouseButton::Right ? std::nullopt : std::optional<LRESULT>(0);
}

// Walks from the topmost child down. Windowed, hidden and disabled children are skipped, so a
// disabled graphic lets the mouse reach the one beneath it, or the control itself.
Control* WinControl::GraphicControlAt(POINT point) const {
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    Control* control = *it;
    if (!control->IsWindowed() && control->Visible() && control->Enabled() &&
        control->GetBounds().Contains(point))
      return control;
  }
  return nullptr;
}

}  // namespace qh::ui
