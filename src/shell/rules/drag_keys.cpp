#include "shell/rules/drag_keys.h"

#include "ui/control.h"  // ShiftState

namespace qh {
namespace {

constexpr int kArrowStep = 5;

struct ArrowMove {
  WORD key;
  int dx, dy;
};
constexpr ArrowMove kArrows[] = {
    {VK_LEFT, -kArrowStep, 0}, {VK_UP, 0, -kArrowStep}, {VK_RIGHT, kArrowStep, 0}, {VK_DOWN, 0, kArrowStep}};

}  // namespace

bool IsDragAccelerator(bool ctrl, bool alt, bool rightAlt) { return ctrl && alt && !rightAlt; }

DragKeyOutcome DragOverlayKeyDown(bool overlayExists, bool overlayVisible, WORD key, unsigned shift, bool rightAlt) {
  using Step = DragKeyOutcome::Step;
  if (!overlayExists) return {};
  const bool accelerator = IsDragAccelerator((shift & ui::ssCtrl) != 0, (shift & ui::ssAlt) != 0, rightAlt);
  if (overlayVisible && accelerator) {
    // Any key is taken while the overlay is up with both held; arrows move.
    for (const ArrowMove& arrow : kArrows)
      if (arrow.key == key) return {Step::MoveForm, arrow.dx, arrow.dy, true};
    return {Step::Show, 0, 0, true};
  }
  // AltGr sends a Ctrl of its own, first and again as it repeats.
  if (key == VK_CONTROL && accelerator) return {Step::Show, 0, 0, true};
  if (key == VK_ESCAPE && overlayVisible) return {Step::Hide, 0, 0, true};
  return {};
}

bool DragOverlayHidesOnKeyUp(bool overlayExists, WORD key) {
  return overlayExists && (key == VK_CONTROL || key == VK_MENU);
}

}  // namespace qh
