/*
 * Shows one notification-area icon for a hidden window created in the constructor. That window's
 * procedure binds the object on WM_NCCREATE and forwards later messages to HandleMessage. visible_
 * is what the caller asks for and added_ is what the shell accepted: Add, Modify, Remove and
 * ShowBalloonHint go by added_, and the TaskbarCreated broadcast clears it and adds the icon again
 * when visible. Every request is built by Data and sent through ShellCall, which
 * ScopedShellNotifyIcon can replace.
 */
#include "ui/tray_icon.h"

#include <shellapi.h>

#include <cwchar>
#include <utility>

#include "common/failure.h"
#include "common/log.h"
#include "common/text.h"
#include "ui/menu.h"

namespace qh::ui {
namespace {

ScopedShellNotifyIcon::Call& ShellCall() {
  // One replaceable callable for the process; ScopedShellNotifyIcon swaps this very object.
  static ScopedShellNotifyIcon::Call call = [](DWORD message, NOTIFYICONDATAW& data) {
    return Shell_NotifyIconW(message, &data);
  };
  return call;
}

// The shell's fixed-size text fields: longer texts are cut, never overrun, and
// never between the two halves of a character, which would show as a broken one.
template <size_t N>
void CopyText(wchar_t (&target)[N], const std::wstring& text) {
  // N - 1 keeps a unit for the terminator: the 128-wide szTip holds at most 127 characters.
  std::wstring_view kept = CutToLength(text, N - 1);
  std::wmemcpy(target, kept.data(), kept.size());
  target[kept.size()] = 0;
}

DWORD BalloonFlags(BalloonIcon icon) {
  switch (icon) {
    case BalloonIcon::Info: return NIIF_INFO;
    case BalloonIcon::Warning: return NIIF_WARNING;
    case BalloonIcon::Error: return NIIF_ERROR;
    case BalloonIcon::None: break;
  }
  return NIIF_NONE;
}

}  // namespace

TrayIcon::TrayIcon(Component* owner)
    : Component(owner), taskbarCreated_(RegisterWindowMessageW(L"TaskbarCreated")) {
  // Icon resource 1 of the executable, else the stock application icon.
  icon_ = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
  if (!icon_) icon_ = LoadIconW(nullptr, IDI_APPLICATION);
  WNDCLASSEXW windowClass{sizeof(windowClass)};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = TrayIcon::kWindowClass;
  RegisterClassExW(&windowClass);
  // A hidden top-level window: a message-only one would miss the broadcast.
  CreateWindowExW(WS_EX_TOOLWINDOW, TrayIcon::kWindowClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                  GetModuleHandleW(nullptr), this);
}

TrayIcon::~TrayIcon() {
  Remove();
  // Removal comes first, while window_ still names the window the shell knows the icon by.
  if (window_) DestroyWindow(window_);
}

LRESULT CALLBACK TrayIcon::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  // The constructor passes this as the creation parameter. Kept in GWLP_USERDATA, it lets later
  // messages find the object; messages that come before it get the default procedure.
  if (message == WM_NCCREATE) {
    auto* self = static_cast<TrayIcon*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<TrayIcon*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // The link is cut both ways on the last message, so the destructor does not destroy a window
  // that is already gone.
  if (message == WM_NCDESTROY && self) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    self->window_ = nullptr;
    return DefWindowProcW(window, message, wParam, lParam);
  }
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  try {
    return self->HandleMessage(message, wParam, lParam);
  } catch (...) {
    DebugLog(L"TrayIcon: " + DescribeCurrentException());
    return 0;
  }
}

LRESULT TrayIcon::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == taskbarCreated_) {
    // added_ is cleared first, so a refused re-add leaves it false.
    added_ = false;
    if (visible_) Add();
    return 0;
  }
  if (message != kCallbackMessage) return DefWindowProcW(window_, message, wParam, lParam);
  // uVersion is never set, so lParam carries the mouse or balloon message itself.
  switch (LOWORD(lParam)) {
    case WM_LBUTTONUP:
      if (OnClick) OnClick(*this);
      break;
    case WM_LBUTTONDBLCLK:
      if (OnDblClick) OnDblClick(*this);
      break;
    case WM_RBUTTONUP:
      ShowMenu();
      break;
    case NIN_BALLOONUSERCLICK:
      if (OnBalloonClick) OnBalloonClick(*this);
      break;
    default:
      break;
  }
  return 0;
}

// Every request names the icon by window_ and kIconId; uFlags says which of the other fields the
// shell reads.
NOTIFYICONDATAW TrayIcon::Data(UINT flags) const {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof(data);
  data.hWnd = window_;
  data.uID = kIconId;
  data.uFlags = flags;
  data.uCallbackMessage = kCallbackMessage;
  data.hIcon = icon_;
  CopyText(data.szTip, hint_);
  return data;
}

void TrayIcon::Add() {
  NOTIFYICONDATAW data = Data(NIF_MESSAGE | NIF_ICON | NIF_TIP);
  // After a refusal, Modify, Remove and ShowBalloonHint do nothing until a TaskbarCreated
  // broadcast adds the icon again.
  added_ = ShellCall()(NIM_ADD, data) != FALSE;
  if (!added_) DebugLog(L"TrayIcon: the shell did not take the icon");
}

void TrayIcon::Remove() {
  if (!added_) return;
  NOTIFYICONDATAW data = Data(0);
  ShellCall()(NIM_DELETE, data);
  added_ = false;
}

void TrayIcon::Modify(UINT flags) {
  if (!added_) return;
  NOTIFYICONDATAW data = Data(flags);
  ShellCall()(NIM_MODIFY, data);
}

void TrayIcon::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  if (visible) Add();
  else Remove();
}

void TrayIcon::SetIcon(HICON icon) {
  icon_ = icon;
  Modify(NIF_ICON);
}

void TrayIcon::SetHint(std::wstring hint) {
  hint_ = std::move(hint);
  Modify(NIF_TIP);
}

bool TrayIcon::ShowBalloonHint() {
  if (!added_) return false;
  NOTIFYICONDATAW data = Data(NIF_INFO);
  CopyText(data.szInfo, balloonHint);
  CopyText(data.szInfoTitle, balloonTitle);
  data.dwInfoFlags = BalloonFlags(balloonIcon);
  return ShellCall()(NIM_MODIFY, data) != FALSE;
}

void TrayIcon::SetPopupMenu(PopupMenu* menu) {
  if (menu == popupMenu_) return;
  // FreeNotification registers this icon with the menu; ComponentRemoved clears popupMenu_ when
  // that menu is the one removed.
  if (popupMenu_) popupMenu_->RemoveFreeNotification(*this);
  popupMenu_ = menu;
  if (popupMenu_) popupMenu_->FreeNotification(*this);
}

void TrayIcon::ComponentRemoved(Component& component) {
  if (&component == popupMenu_) popupMenu_ = nullptr;
}

void TrayIcon::ShowMenu() {
  if (!popupMenu_) return;
  POINT at;
  GetCursorPos(&at);
  popupMenu_->Popup(at.x, at.y, window_);
}

// std::exchange installs the new call and keeps the old one, which the destructor puts back, so
// nested scopes unwind in order.
ScopedShellNotifyIcon::ScopedShellNotifyIcon(Call call) : previous_(std::exchange(ShellCall(), std::move(call))) {}

ScopedShellNotifyIcon::~ScopedShellNotifyIcon() { ShellCall() = std::move(previous_); }

}  // namespace qh::ui
