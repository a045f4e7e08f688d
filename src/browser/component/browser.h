#pragma once
#include <windows.h>

#include "browser/component/browser_base.h"

namespace qh {
namespace ui {
class Form;
}

// A position clamped to one axis of the desktop: not before its start, and not
// so far that an extent of `aSize` passes its end (the end wins when the form
// is larger than the desktop).
int ClampToDesktop(int aPosition, int aSize, int aDesktopStart, int aDesktopExtent);

// The smallest client extent a page may ask for its window, at 96 DPI.
inline constexpr int kLeastPageClientExtent = 100;

// The browser component the forms place: the base component plus the moving
// and sizing of the form that owns it, as pages ask for it.
class TWVBrowser : public TWVBrowserBase {
public:
  using TWVBrowserBase::TWVBrowserBase;

  void MoveFormTo(int x, int y) override;
  void MoveFormBy(int dx, int dy) override;
  void ResizeFormWidthTo(int x) override;
  void ResizeFormHeightTo(int y) override;
  void SetFormLeftTo(int x) override;
  void SetFormTopTo(int y) override;

  // The whole virtual desktop; replaceable so the clamping can be checked on
  // any layout of monitors.
  static RECT (*DesktopRect)();

private:
  // The first owner, walking up, that is a form; nullptr when there is none.
  ui::Form* OwningForm() const;
  // Held to the desktop; `byUser` for a drag the user drives.
  static void MoveForm(ui::Form& form, int x, int y, bool byUser);
};

}  // namespace qh
