/*
 * Lays out aligned items inside a rectangle that shrinks as each top, bottom, left or right item
 * takes its strip. Client items then fill what remains. There is one pass over all items per kind,
 * in a fixed order, and items aligned None are left untouched.
 */
#include "ui/align.h"

#include <algorithm>

namespace qh::ui {

void ArrangeAligned(RECT area, std::span<AlignItem> items) {
  constexpr Align kOrder[] = {Align::Top, Align::Bottom, Align::Left, Align::Right, Align::Client};
  for (Align kind : kOrder) {
    for (AlignItem& item : items) {
      if (item.align != kind) continue;
      // Without withMargins the stored margins are ignored.
      Margins m = item.withMargins ? item.margins : Margins{0, 0, 0, 0};
      // Clamped at zero, so an overfilled area gives zero-width or zero-height items instead of
      // negative sizes.
      int freeWidth = std::max<int>(area.right - area.left - m.left - m.right, 0);
      int freeHeight = std::max<int>(area.bottom - area.top - m.top - m.bottom, 0);
      Bounds& b = item.bounds;
      switch (kind) {
        case Align::Top:
          // For example, an area 900 wide at the origin with margins of 10 and height 40 gives
          // {10, 10, 880, 40}, and area.top becomes 60.
          b = {area.left + m.left, area.top + m.top, freeWidth, b.height};
          area.top += b.height + m.top + m.bottom;
          break;
        case Align::Bottom:
          b = {area.left + m.left, area.bottom - m.bottom - b.height, freeWidth, b.height};
          area.bottom -= b.height + m.top + m.bottom;
          break;
        case Align::Left:
          b = {area.left + m.left, area.top + m.top, b.width, freeHeight};
          area.left += b.width + m.left + m.right;
          break;
        case Align::Right:
          b = {area.right - m.right - b.width, area.top + m.top, b.width, freeHeight};
          area.right -= b.width + m.left + m.right;
          break;
        case Align::Client:
          // Client items do not shrink the area, so several client items get the same rectangle.
          b = {area.left + m.left, area.top + m.top, freeWidth, freeHeight};
          break;
        // None is not in kOrder, so this case only completes the switch.
        case Align::None:
          break;
      }
    }
  }
}

}  // namespace qh::ui
