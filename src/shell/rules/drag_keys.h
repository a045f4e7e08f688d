#pragma once
#include <windows.h>

namespace qh {

// What a key does to the drag overlay of a frameless window (only while the
// overlay exists; a window with a frame has none and every key passes).
struct DragKeyOutcome {
  enum class Step { None, MoveForm, Show, Hide };
  Step step = Step::None;
  int dx = 0, dy = 0;     // MoveForm: the form moves by this much
  bool consumed = false;  // the key goes no further
};

// A key going down; `shift` holds the ui::ShiftState bits held with it.
DragKeyOutcome DragOverlayKeyDown(bool overlayExists, bool overlayVisible, WORD key, unsigned shift);
// Releasing Ctrl or Alt hides the overlay.
bool DragOverlayHidesOnKeyUp(bool overlayExists, WORD key);

}  // namespace qh
