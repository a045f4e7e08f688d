#include "support/scale_change.h"

#include <commctrl.h>

namespace qh::test {
namespace {
constexpr UINT_PTR kSubclassId = 0x5343;  // one at a time on a window
}

ScaleChangeOnNextMove::ScaleChangeOnNextMove(HWND window, int dpi, const RECT& suggested)
    : window_(window), dpi_(dpi), suggested_(suggested) {
  SetWindowSubclass(window_, &Procedure, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
}

ScaleChangeOnNextMove::~ScaleChangeOnNextMove() { RemoveWindowSubclass(window_, &Procedure, kSubclassId); }

// After the window's own handling of the move, as the system sends it once the
// window lies on the other monitor.
LRESULT CALLBACK ScaleChangeOnNextMove::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                                  DWORD_PTR self) {
  const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
  auto& change = *reinterpret_cast<ScaleChangeOnNextMove*>(self);
  if (message == WM_WINDOWPOSCHANGED && !change.sent_ &&
      !(reinterpret_cast<const WINDOWPOS*>(lParam)->flags & SWP_NOMOVE)) {
    change.sent_ = true;
    RECT suggested = change.suggested_;
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(change.dpi_, change.dpi_), reinterpret_cast<LPARAM>(&suggested));
  }
  return result;
}

}  // namespace qh::test
