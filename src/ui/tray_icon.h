#pragma once
#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <string>

#include "ui/component.h"

namespace qh::ui {

class PopupMenu;

enum class BalloonIcon { None, Info, Warning, Error };

// An icon in the notification area with its hint, balloon, clicks and pop-up
// menu. It lives on a hidden window of its own, which also hears the shell's
// "TaskbarCreated" broadcast and adds the icon again after the shell restarts.
class TrayIcon : public Component {
public:
  explicit TrayIcon(Component* owner);
  ~TrayIcon() override;

  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  HICON Icon() const { return icon_; }
  void SetIcon(HICON icon);
  const std::wstring& Hint() const { return hint_; }
  void SetHint(std::wstring hint);
  PopupMenu* GetPopupMenu() const { return popupMenu_; }
  void SetPopupMenu(PopupMenu* menu);

  std::wstring balloonTitle;
  std::wstring balloonHint;
  BalloonIcon balloonIcon = BalloonIcon::None;
  // Shows the balloon (texts above) when the icon is in the notification area;
  // false when it is not or the shell refuses the balloon.
  bool ShowBalloonHint();

  std::function<void(TrayIcon&)> OnClick;
  std::function<void(TrayIcon&)> OnDblClick;
  std::function<void(TrayIcon&)> OnBalloonClick;

  // The window the icon reports to and the icon's id there.
  HWND Window() const { return window_; }
  static constexpr UINT kIconId = 1;
  static constexpr UINT kCallbackMessage = WM_APP + 0x3A1;
  // The class of that window, by which another program finds it.
  static constexpr const wchar_t* kWindowClass = L"QhTrayWindow";
  // Whether the shell accepted the icon the last time it was added.
  bool Added() const { return added_; }

protected:
  void ComponentRemoved(Component& component) override;

private:
  static LRESULT CALLBACK WindowProc(HWND, UINT, WPARAM, LPARAM) noexcept;
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  NOTIFYICONDATAW Data(UINT flags) const;
  void Add();
  void Remove();
  void Modify(UINT flags);
  void ShowMenu();

  HWND window_ = nullptr;
  UINT taskbarCreated_;
  bool visible_ = false;
  bool added_ = false;
  HICON icon_;
  std::wstring hint_;
  PopupMenu* popupMenu_ = nullptr;
};

// Stands in for the shell's notification-area call (Shell_NotifyIconW) for as
// long as the object lives (tests): what an icon hands the shell can be read,
// and the shell's refusal of an icon, which Wine never gives, can be had.
class ScopedShellNotifyIcon {
public:
  using Call = std::function<BOOL(DWORD message, NOTIFYICONDATAW& data)>;
  explicit ScopedShellNotifyIcon(Call call);
  ~ScopedShellNotifyIcon();
  ScopedShellNotifyIcon(const ScopedShellNotifyIcon&) = delete;
  ScopedShellNotifyIcon& operator=(const ScopedShellNotifyIcon&) = delete;

private:
  Call previous_;
};

}  // namespace qh::ui
