#pragma once
#include <windows.h>

namespace qh {

// What a key does to the drag overlay of a frameless window (only while the
// overlay exists; a window with a frame has none and every key passes).
struct DragKeyOutcome {
  enum class Step { None, MoveForm, Show, Hide };
  Step step = Step::None;
  int dx = 0, dy = 0;     // MoveForm: the form moves by this much at 96 DPI
  bool consumed = false;  // the key goes no further
};

// Whether the held keys are the drag accelerator: Ctrl with the left Alt. The
// right Alt is AltGr, which the system reports as Ctrl+Alt and with which many
// layouts type "@", "{" or "\": it never is. `alt` is either Alt.
bool IsDragAccelerator(bool ctrl, bool alt, bool rightAlt);

// A key going down; `shift` holds the ui::ShiftState bits held with it, and
// `rightAlt` whether the Alt among them is (or includes) the right one.
DragKeyOutcome DragOverlayKeyDown(bool overlayExists, bool overlayVisible, WORD key, unsigned shift, bool rightAlt);
// Releasing Ctrl or Alt hides the overlay.
bool DragOverlayHidesOnKeyUp(bool overlayExists, WORD key);

}  // namespace qh
