#include "browser/component/browser.h"

#include <algorithm>

#include "ui/form.h"

namespace qh {
namespace {

// The smallest client a page may ask for, at 96 DPI.
constexpr int kMinimumClientExtent = 100;

RECT VirtualDesktopRect() {
  int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
  int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
  return {left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN), top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

}  // namespace

RECT (*TWVBrowser::DesktopRect)() = &VirtualDesktopRect;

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

void TWVBrowser::MoveFormTo(int x, int y) {
  ui::Form* form = OwningForm();
  if (!form) return;
  RECT desktop = DesktopRect();
  form->SetBounds(ClampToDesktop(x, form->Width(), desktop.left, desktop.right - desktop.left),
                  ClampToDesktop(y, form->Height(), desktop.top, desktop.bottom - desktop.top), form->Width(),
                  form->Height());
}

void TWVBrowser::MoveFormBy(int dx, int dy) {
  if (ui::Form* form = OwningForm()) MoveFormTo(form->Left() + dx, form->Top() + dy);
}

void TWVBrowser::ResizeFormWidthTo(int x) {
  if (ui::Form* form = OwningForm())
    form->SetWidth(std::max(x, form->Scaled(kMinimumClientExtent)) + form->Width() - form->ClientWidth());
}

void TWVBrowser::ResizeFormHeightTo(int y) {
  if (ui::Form* form = OwningForm())
    form->SetHeight(std::max(y, form->Scaled(kMinimumClientExtent)) + form->Height() - form->ClientHeight());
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
