#pragma once
#include <windows.h>

#include "ui/win_control.h"

namespace qh {

class TWVBrowserBase;

// A windowed control that keeps its first child window as large as its own
// client area.
class TWVWinControl : public ui::WinControl {
public:
  using ui::WinControl::WinControl;

  // 0 while it has no window or no child window.
  HWND FirstChildHandle() const;
  void InvalidateChildren();
  virtual void UpdateSize();

protected:
  void BoundsChanged(bool moved, bool resized) override;
};

// The window a browser lives in: the browser's bounds follow its client area,
// focus given to it goes on into the page, and its background is not painted
// over the page. The browser is created by the form, with this window's handle;
// freeing the browser first clears the link, freeing this window leaves the
// browser alone.
//
// Our window layer never destroys and recreates a control's window while the
// control lives (styles are changed on the existing window), so there is no
// recreation for the browser to be carried across.
class TWVWindowParent : public TWVWinControl {
public:
  using TWVWinControl::TWVWinControl;
  ~TWVWindowParent() override;

  TWVBrowserBase* Browser() const { return FBrowser; }
  void SetBrowser(TWVBrowserBase* aBrowser);

  void UpdateSize() override;
  void SetFocus() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
  void ComponentRemoved(ui::Component& component) override;

private:
  TWVBrowserBase* FBrowser = nullptr;
};

}  // namespace qh
