/*
 * Moves and resizes the form that owns a browser component when a page asks, finding that form by
 * walking up the owner chain. Each position is clamped on its axis to the whole virtual desktop,
 * read through a replaceable function pointer. A drag by the page's title bar goes through the
 * form's user-move path, while other moves set the bounds directly. Size requests are client
 * extents, raised to a scaled minimum and widened by the form's frame.
 */
#include "browser/component/browser.h"

#include <algorithm>

#include "ui/form.h"

namespace qh {
namespace {

RECT VirtualDesktopRect() {
  int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
  int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
  return {left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN), top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

}  // namespace

RECT (*TWVBrowser::DesktopRect)() = &VirtualDesktopRect;

// Example: a desktop starting at -1920 with extent 3840 and a form 800 wide turns x 3000 into
// min(3000, 1120) = 1120, and x -2500 is raised to -1920.
int ClampToDesktop(int aPosition, int aSize, int aDesktopStart, int aDesktopExtent) {
  // Counted from the desktop's own start, which lies below 0 when a monitor
  // sits left of or above the primary one.
  return std::min(std::max(aPosition, aDesktopStart), aDesktopStart + aDesktopExtent - aSize);
}

ui::Form* TWVBrowser::OwningForm() const {
  for (ui::Component* owner = Owner(); owner; owner = owner->Owner())
    if (auto* form = dynamic_cast<ui::Form*>(owner)) return form;
  return nullptr;
}

void TWVBrowser::MoveForm(ui::Form& form, int x, int y, bool byUser) {
  RECT desktop = DesktopRect();
  x = ClampToDesktop(x, form.Width(), desktop.left, desktop.right - desktop.left);
  y = ClampToDesktop(y, form.Height(), desktop.top, desktop.bottom - desktop.top);
  if (byUser) form.MoveByUser(x, y);
  else form.SetBounds(x, y, form.Width(), form.Height());
}

void TWVBrowser::MoveFormTo(int x, int y) {
  if (ui::Form* form = OwningForm()) MoveForm(*form, x, y, false);
}

// The page's own title bar: the user drags the window by it.
void TWVBrowser::MoveFormBy(int dx, int dy) {
  if (ui::Form* form = OwningForm()) MoveForm(*form, form->Left() + dx, form->Top() + dy, true);
}

void TWVBrowser::ResizeFormWidthTo(int x) {
  // The page gives a client width, and the frame (outer minus client width) is added back: a
  // request of 80, with Scaled giving 100 and a 16-pixel frame, sets a width of 116.
  if (ui::Form* form = OwningForm())
    form->SetWidth(std::max(x, form->Scaled(kLeastPageClientExtent)) + form->Width() - form->ClientWidth());
}

void TWVBrowser::ResizeFormHeightTo(int y) {
  if (ui::Form* form = OwningForm())
    form->SetHeight(std::max(y, form->Scaled(kLeastPageClientExtent)) + form->Height() - form->ClientHeight());
}

void TWVBrowser::SetFormLeftTo(int x) {
  ui::Form* form = OwningForm();
  if (!form) return;
  RECT desktop = DesktopRect();
  form->SetLeft(ClampToDesktop(x, form->Width(), desktop.left, desktop.right - desktop.left));
}

void TWVBrowser::SetFormTopTo(int y) {
  ui::Form* form = OwningForm();
  if (!form) return;
  RECT desktop = DesktopRect();
  form->SetTop(ClampToDesktop(y, form->Height(), desktop.top, desktop.bottom - desktop.top));
}

}  // namespace qh
