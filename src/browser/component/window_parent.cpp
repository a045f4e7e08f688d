/*
 * Sizes a browser to this control's client area, or the first child window when there is no
 * browser, and passes focus on into the browser. SetBrowser and ComponentRemoved keep FBrowser in
 * step with the browser's life through free notifications, so FBrowser is cleared when the browser
 * is removed.
 */
#include "browser/component/window_parent.h"

#include "browser/component/browser_base.h"

namespace qh {

HWND TWVWinControl::FirstChildHandle() const {
  HWND window = HandleIfAllocated();
  return window ? GetWindow(window, GW_CHILD) : nullptr;
}

void TWVWinControl::InvalidateChildren() {
  if (HWND window = HandleIfAllocated())
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void TWVWinControl::UpdateSize() {
  HWND child = FirstChildHandle();
  if (!child) return;
  RECT client{};
  // The window handle is present here because FirstChildHandle only found a child through it.
  GetClientRect(HandleIfAllocated(), &client);
  SetWindowPos(child, nullptr, 0, 0, client.right - client.left, client.bottom - client.top, SWP_NOZORDER);
}

void TWVWinControl::BoundsChanged(bool moved, bool resized) {
  ui::WinControl::BoundsChanged(moved, resized);
  UpdateSize();
}

// Unregistering from the browser means it will not notify this window after the window is gone.
TWVWindowParent::~TWVWindowParent() { SetBrowser(nullptr); }

// An unchanged browser returns early, so registration is not dropped and redone.
void TWVWindowParent::SetBrowser(TWVBrowserBase* aBrowser) {
  if (FBrowser == aBrowser) return;
  if (FBrowser) FBrowser->RemoveFreeNotification(*this);
  FBrowser = aBrowser;
  if (FBrowser) FBrowser->FreeNotification(*this);
}

void TWVWindowParent::ComponentRemoved(ui::Component& component) {
  if (&component == FBrowser) FBrowser = nullptr;
  TWVWinControl::ComponentRemoved(component);
}

void TWVWindowParent::UpdateSize() {
  // Without a browser, the first child window is resized instead. With one, a window not yet
  // allocated gives the browser an empty rectangle.
  if (!FBrowser) return TWVWinControl::UpdateSize();
  RECT client{};
  if (HWND window = HandleIfAllocated()) GetClientRect(window, &client);
  FBrowser->SetBounds(client);
}

void TWVWindowParent::SetFocus() {
  TWVWinControl::SetFocus();
  if (FBrowser) FBrowser->SetFocus();
}

LRESULT TWVWindowParent::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETFOCUS:
      if (FBrowser) FBrowser->SetFocus();
      break;
    case WM_ERASEBKGND:
      // Once the page's window is there, painting the background would only
      // flash over it.
      if (FirstChildHandle()) return 1;
      break;
  }
  return TWVWinControl::WindowProc(message, wParam, lParam);
}

}  // namespace qh
