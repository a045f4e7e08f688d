#pragma once
#include <cstdint>

#include "ui/form.h"

namespace qh {

// The window's look from before full screen, so that leaving it can bring that
// look back. Left, Top, Width and Height are the normal-position rectangle, so a
// window maximised before full screen keeps its own normal size.
struct TWindowStateRecord {
  ui::WindowState WindowState = ui::WindowState::Normal;
  ui::BorderStyle BorderStyle = ui::BorderStyle::Sizeable;
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Width = 800;
  int32_t Height = 600;
  ui::Placement Position = ui::Placement::Designed;
  bool Saved = false;

  void Clear() { *this = TWindowStateRecord{}; }
  bool IsValid() const { return Saved && Width > 0 && Height > 0; }
};

}  // namespace qh
