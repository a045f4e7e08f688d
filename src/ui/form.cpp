#include "ui/form.h"

#include <algorithm>
#include <optional>

#include "ui/application.h"
#include "ui/button.h"
#include "ui/dpi.h"
#include "ui/menu.h"

namespace qh::ui {
namespace {

// The position the system gives a new overlapped window, read from a throwaway
// window: what "let the system place it" means for a window that exists.
POINT SystemDefaultPosition() {
  HWND probe = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPED, CW_USEDEFAULT, CW_USEDEFAULT,
                               100, 100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  RECT rect{};
  if (probe) {
    GetWindowRect(probe, &rect);
    DestroyWindow(probe);
  }
  return {rect.left, rect.top};
}

// Only visible, enabled buttons count; the form itself may still be hidden.
Button* FindButton(const WinControl& parent, bool (Button::*test)() const) {
  for (Control* child : parent.Controls()) {
    if (!child->Visible()) continue;
    if (auto* button = dynamic_cast<Button*>(child); button && (button->*test)() && button->Enabled())
      return button;
    if (auto* container = dynamic_cast<WinControl*>(child))
      if (Button* found = FindButton(*container, test)) return found;
  }
  return nullptr;
}

// A window placement's normal rectangle is in the coordinates of its monitor's
// work area (moved by a taskbar at the top or left), a tool window's on the
// screen.
RECT NormalPositionOf(HWND window, RECT onScreen) {
  if (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) return onScreen;
  MONITORINFO info{sizeof info};
  if (GetMonitorInfoW(MonitorFromRect(&onScreen, MONITOR_DEFAULTTONEAREST), &info))
    OffsetRect(&onScreen, info.rcMonitor.left - info.rcWork.left, info.rcMonitor.top - info.rcWork.top);
  return onScreen;
}

}  // namespace

Form* FormOfWindow(HWND window) {
  if (!window) return nullptr;
  return dynamic_cast<Form*>(WinControl::FromHandle(GetAncestor(window, GA_ROOT)));
}

// A form's window is made where its bounds first say, on the primary screen;
// placed elsewhere later, it hears of the other monitor's scale then.
Form::Form(Component* owner) : WinControl(owner), dpi_(ScreenDpi()) {
  SetVisible(false);
  SetBounds(Scaled(Bounds{0, 0, 640, 480}));
  App().RegisterForm(*this);
}

Form::~Form() {
  App().UnregisterForm(*this);
  if (menu_) {
    menu_->RemoveFreeNotification(*this);
    menu_->AttachTo(nullptr);
    // The window takes its menu bar with it when it is destroyed; the bar
    // belongs to the menu object, which destroys it once itself.
    if (HWND window = HandleIfAllocated()) ::SetMenu(window, nullptr);
  }
}

std::pair<DWORD, DWORD> Form::FrameStyles() const {
  DWORD style = WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  DWORD exStyle = WS_EX_CONTROLPARENT;
  bool caption = true;
  bool sizeable = false;
  bool boxes = true;
  switch (borderStyle_) {
    case BorderStyle::None:
      style |= WS_POPUP;
      caption = boxes = false;
      break;
    case BorderStyle::Single:
      break;
    case BorderStyle::Sizeable:
      sizeable = true;
      break;
    case BorderStyle::Dialog:
      exStyle |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
      boxes = false;
      break;
    case BorderStyle::ToolWindow:
      exStyle |= WS_EX_TOOLWINDOW;
      boxes = false;
      break;
    case BorderStyle::SizeToolWin:
      exStyle |= WS_EX_TOOLWINDOW;
      sizeable = true;
      boxes = false;
      break;
  }
  if (caption) style |= WS_CAPTION;
  if (sizeable) style |= WS_THICKFRAME;
  if (caption && (borderIcons_ & biSystemMenu)) {
    style |= WS_SYSMENU;
    if (boxes && (borderIcons_ & biMinimize)) style |= WS_MINIMIZEBOX;
    if (boxes && (borderIcons_ & biMaximize)) style |= WS_MAXIMIZEBOX;
  }
  if (alphaBlend_) exStyle |= WS_EX_LAYERED;
  if (showInTaskbar_) exStyle |= WS_EX_APPWINDOW;
  return {style, exStyle};
}

void Form::FillCreateParams(CreateParams& params) {
  params.className = L"QhForm";
  auto [style, exStyle] = FrameStyles();
  params.style = style;
  params.exStyle = exStyle;
}

void Form::HandleCreated() {
  // The system made the window on a monitor of another scale than expected:
  // the sizes it was given so far were designed for the screen's.
  if (const int old = dpi_, dpi = WindowDpi(HandleIfAllocated()); dpi != old) {
    ScaleContentsTo(dpi);
    ScaleOwnSize(old);
  }
  WinControl::HandleCreated();
  ApplyAlpha();
  if (icon_) SetIcon(icon_);
  if (formStyle_ == FormStyle::StayOnTop) SetFormStyle(formStyle_);
  MenuChanged();
}

HWND Form::ParentWindowForHandle() {
  if (auto* owner = dynamic_cast<Form*>(Owner()); owner && owner != this) return owner->Handle();
  Form* main = App().MainForm();
  if (main && main != this && main->HandleAllocated()) return main->HandleIfAllocated();
  return nullptr;
}

void Form::ApplyFrame() {
  HWND window = HandleIfAllocated();
  if (!window) return;
  auto [style, exStyle] = FrameStyles();
  constexpr DWORD kKept = WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE | WS_DISABLED;
  DWORD current = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
  DWORD currentEx = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE));
  SetWindowLongPtrW(window, GWL_STYLE, (current & kKept) | style);
  SetWindowLongPtrW(window, GWL_EXSTYLE, (currentEx & WS_EX_TOPMOST) | exStyle);
  SetWindowPos(window, nullptr, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ApplyAlpha();
}

void Form::SetBorderStyle(BorderStyle style) {
  if (style == borderStyle_) return;
  borderStyle_ = style;
  ApplyFrame();
}

void Form::SetBorderIcons(unsigned icons) {
  if (icons == borderIcons_) return;
  borderIcons_ = icons;
  ApplyFrame();
}

void Form::SetShowInTaskbar(bool on) {
  if (on == showInTaskbar_) return;
  showInTaskbar_ = on;
  ApplyFrame();
}

void Form::SetFormStyle(FormStyle style) {
  formStyle_ = style;
  if (HWND window = HandleIfAllocated())
    SetWindowPos(window, style == FormStyle::StayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

WindowState Form::GetWindowState() const { return state_; }

void Form::SetWindowState(WindowState state) {
  state_ = state;
  HWND window = HandleIfAllocated();
  if (!window || !IsWindowVisible(window)) return;
  OwnMove move(*this);
  switch (state) {
    case WindowState::Normal:
      if (IsIconic(window) || IsZoomed(window)) ShowWindow(window, SW_RESTORE);
      break;
    case WindowState::Minimized:
      ShowWindow(window, SW_MINIMIZE);
      break;
    case WindowState::Maximized:
      ShowWindow(window, SW_MAXIMIZE);
      break;
  }
}

void Form::SetPlacement(Placement placement) {
  placement_ = placement;
  placementPending_ = placement != Placement::Designed;
  if (placementPending_ && HandleAllocated() && IsWindowVisible(HandleIfAllocated())) ApplyPlacement();
}

// Placed on a monitor of another scale, the form's size, a design size, follows
// the scale, and the form is placed again at it.
void Form::ApplyPlacement() {
  placementPending_ = false;
  const int before = dpi_;
  PlaceOnce();
  if (dpi_ != before) {
    ScaleOwnSize(before);
    PlaceOnce();
  }
}

void Form::PlaceOnce() {
  RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  Form* reference = nullptr;
  switch (placement_) {
    case Placement::Designed:
      return;
    case Placement::Default:
    case Placement::DefaultPosOnly: {
      POINT position = SystemDefaultPosition();
      SetBounds(position.x, position.y, Width(), Height());
      return;
    }
    case Placement::ScreenCenter:
      break;
    case Placement::DesktopCenter:
      area = {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
              GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN),
              GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
      break;
    case Placement::OwnerFormCenter:
      reference = dynamic_cast<Form*>(Owner());
      [[fallthrough]];
    case Placement::MainFormCenter:
      if (!reference) reference = App().MainForm();
      if (reference && reference != this && reference->Visible()) area = reference->GetBounds().ToRect();
      break;
  }
  SetBounds(area.left + (area.right - area.left - Width()) / 2,
            area.top + (area.bottom - area.top - Height()) / 2, Width(), Height());
}

void Form::SetAlphaBlend(bool on) {
  if (on == alphaBlend_) return;
  alphaBlend_ = on;
  ApplyFrame();
}

void Form::SetAlphaBlendValue(BYTE value) {
  alphaBlendValue_ = value;
  ApplyAlpha();
}

void Form::ApplyAlpha() {
  HWND window = HandleIfAllocated();
  if (window && alphaBlend_) SetLayeredWindowAttributes(window, 0, alphaBlendValue_, LWA_ALPHA);
}

HICON Form::Icon() const {
  if (icon_) return icon_;
  HICON own = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
  return own ? own : LoadIconW(nullptr, IDI_APPLICATION);
}

void Form::SetIcon(HICON icon) {
  icon_ = icon;
  if (HWND window = HandleIfAllocated()) {
    SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  }
}

void Form::SetMenu(MainMenu* menu) {
  if (menu == menu_) return;
  if (menu_) {
    menu_->RemoveFreeNotification(*this);
    menu_->AttachTo(nullptr);
  }
  menu_ = menu;
  if (menu_) {
    menu_->FreeNotification(*this);
    menu_->AttachTo(this);
  }
  MenuChanged();
}

void Form::MenuChanged() {
  HWND window = HandleIfAllocated();
  if (!window) return;
  HMENU bar = (menu_ && menu_->HasVisibleItems()) ? menu_->Handle() : nullptr;
  if (::GetMenu(window) != bar) ::SetMenu(window, bar);
  DrawMenuBar(window);
}

void Form::ComponentRemoved(Component& component) {
  WinControl::ComponentRemoved(component);
  if (&component == menu_) {
    menu_ = nullptr;
    if (HWND window = HandleIfAllocated()) ::SetMenu(window, nullptr);
  }
}

void Form::Show() {
  SetVisible(true);
  BringToFront();
}

void Form::VisibleChanged() {
  if (!Visible()) {
    if (HWND window = HandleIfAllocated()) ShowWindow(window, SW_HIDE);
    return;
  }
  HWND window = Handle();
  if (!shownOnce_) {
    shownOnce_ = true;
    if (OnShow) OnShow(*this);
    if (!Visible()) return;
  }
  if (placementPending_) ApplyPlacement();
  int command = SW_SHOWNORMAL;
  if (state_ == WindowState::Maximized) command = SW_SHOWMAXIMIZED;
  if (state_ == WindowState::Minimized) command = SW_SHOWMINIMIZED;
  ShowWindow(window, command);
  if (formStyle_ == FormStyle::StayOnTop) SetFormStyle(formStyle_);
}

Form::OwnMove::OwnMove(Form& form) : form_(form) { ++form_.ownMoves_; }

// Whether the system tells a hidden window of a new scale differs between its
// versions and the ways it is moved; asked after the move, the answer is the
// same on all of them.
Form::OwnMove::~OwnMove() {
  if (--form_.ownMoves_ > 0 || form_.takingSuggestion_) return;
  HWND window = form_.HandleIfAllocated();
  if (window && !IsWindowVisible(window)) form_.ScaleContentsTo(WindowDpi(window));
}

// A minimised window's bounds are those it comes back at: moved as it is, only
// its minimised place moved, and restoring brought it back where it was.
void Form::ApplyBounds() {
  std::optional<OwnMove> move;
  if (!userMoving_ || ownMoves_ > 0) move.emplace(*this);
  HWND window = HandleIfAllocated();
  if (!window || !IsIconic(window)) return WinControl::ApplyBounds();
  WINDOWPLACEMENT placement{sizeof placement};
  if (!GetWindowPlacement(window, &placement)) return;
  const Bounds& b = GetBounds();
  placement.rcNormalPosition = NormalPositionOf(window, b.ToRect());
  placement.flags &= ~static_cast<UINT>(WPF_SETMINPOSITION);
  // Kept as it is: hidden, or minimised on the taskbar without the focus.
  placement.showCmd = IsWindowVisible(window) ? SW_SHOWMINNOACTIVE : SW_HIDE;
  SetWindowPlacement(window, &placement);
}

void Form::MoveByUser(int left, int top) {
  struct Moving {
    bool& flag;
    explicit Moving(bool& f) : flag(f) { flag = true; }
    ~Moving() { flag = false; }
  } moving(userMoving_);
  SetBounds(left, top, Width(), Height());
}

void Form::ScaleContentsTo(int dpi) {
  if (dpi == dpi_) return;
  const int old = dpi_;
  dpi_ = dpi;
  ScaleContents(dpi, old);
  FontChanged();
  ScaleChanged();
  Realign();
  if (HWND window = HandleIfAllocated()) RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void Form::ScaleOwnSize(int oldDpi) {
  SetBounds(Left(), Top(), ScaleSize(Width(), dpi_, oldDpi), ScaleSize(Height(), dpi_, oldDpi));
}

// The system sends it from inside a move onto a monitor of another scale, with
// the moved rectangle scaled for that monitor. A move of the form's own keeps
// the rectangle it asked for: taken, a page's 800 x 600 became 1600 x 1200 on a
// monitor of twice the scale, and a pop-up sized from its owner 160 % of it. A
// move by the user (dragging across monitors) takes the suggestion; setting it
// is then a move of our own, so a change that it brings in turn (a rectangle
// across two monitors) lays out the contents without moving the window again.
void Form::DpiChanged(int dpi, const RECT& suggested) {
  if (ownMoves_ > 0) {
    ScaleContentsTo(dpi);
    return;
  }
  struct Taking {
    bool& flag;
    explicit Taking(bool& f) : flag(f) { flag = true; }
    ~Taking() { flag = false; }
  } taking(takingSuggestion_);
  ScaleContentsTo(dpi);
  OwnMove move(*this);
  SetBounds(suggested.left, suggested.top, suggested.right - suggested.left, suggested.bottom - suggested.top);
}

Button* Form::DefaultButton() const { return FindButton(*this, &Button::Default); }
Button* Form::CancelButton() const { return FindButton(*this, &Button::Cancel); }

LRESULT Form::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  HWND window = HandleIfAllocated();
  switch (message) {
    case WM_CLOSE:
      Close();
      return 0;
    case WM_SIZE:
      if (IsWindowVisible(window)) {
        if (wParam == SIZE_MINIMIZED) state_ = WindowState::Minimized;
        else if (wParam == SIZE_MAXIMIZED) state_ = WindowState::Maximized;
        else if (wParam == SIZE_RESTORED) state_ = WindowState::Normal;
      }
      break;
    case WM_COMMAND:
      if (lParam == 0 && HIWORD(wParam) == 0 && menu_ && menu_->DispatchCommand(LOWORD(wParam)))
        return 0;
      // Enter and Esc, as the dialog key handling reports them.
      if (lParam == 0 && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        if (Button* button = LOWORD(wParam) == IDOK ? DefaultButton() : CancelButton()) button->Click();
        // A modal form without a cancel button still gives way to Esc.
        else if (LOWORD(wParam) == IDCANCEL && modal_) Close();
        return 0;
      }
      break;
    case WM_DPICHANGED:
      if (HIWORD(wParam) > 0 && lParam) DpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_MINIMIZE && App().MainForm() == this) {
        App().Minimize();
        return 0;
      }
      break;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && IsChild(window, focus)) lastFocus_ = focus;
      } else if (!HIWORD(wParam)) {
        HWND target = (lastFocus_ && IsWindow(lastFocus_) && IsChild(window, lastFocus_))
                          ? lastFocus_
                          : GetNextDlgTabItem(window, nullptr, FALSE);
        if (target) {
          ::SetFocus(target);
          return 0;
        }
      }
      break;
    default:
      break;
  }
  return WinControl::WindowProc(message, wParam, lParam);
}

}  // namespace qh::ui
