#pragma once
#include <windows.h>

namespace qh::test {

// While it lives, the next move of `window` brings the change of scale the
// system sends from inside a move that carries a window onto a monitor of
// another scale: WM_DPICHANGED with `dpi` and the rectangle it suggests. Under
// Wine every monitor has the one scale, so no move brings one by itself.
class ScaleChangeOnNextMove {
public:
  ScaleChangeOnNextMove(HWND window, int dpi, const RECT& suggested);
  ~ScaleChangeOnNextMove();
  ScaleChangeOnNextMove(const ScaleChangeOnNextMove&) = delete;
  ScaleChangeOnNextMove& operator=(const ScaleChangeOnNextMove&) = delete;

  bool Sent() const { return sent_; }

private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                    DWORD_PTR self);
  HWND window_;
  int dpi_;
  RECT suggested_;
  bool sent_ = false;
};

}  // namespace qh::test
