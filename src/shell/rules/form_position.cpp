/*
 * Computes where the main window and its pop-ups go and how large they are, from project rules,
 * stored settings and the monitor list, and what is stored on closing. Places and sizes are worked
 * out in 64 bits and held by ClampWindowBounds or PlaceWithin before they become a 32-bit RECT.
 * DecideFormPlacement yields a FormPlacement at start-up. StoredSizeAt and LandingDpi then turn
 * its stored size into a size at the DPI the window ends on. SetFormPositionToSave writes the
 * values back. Monitors are chosen by MonitorOfRect, so a rectangle off every monitor still gets
 * the nearest one.
 */
#include "shell/rules/form_position.h"

#include <algorithm>

#include "ui/dpi.h"

namespace qh {
namespace {

// What of a window stays on the screen at the least, so that it can be
// reached, at 96 DPI.
constexpr int kReachable = 32;

// True when the rectangle overlaps some monitor's full rectangle by at least one pixel; the tests
// are strict, so edges that only touch do not count.
bool OnSomeMonitor(int64_t left, int64_t top, int64_t width, int64_t height, std::span<const MonitorArea> monitors) {
  for (const MonitorArea& area : monitors) {
    const RECT& monitor = area.monitor;
    if (left < monitor.right && monitor.left < left + width && top < monitor.bottom && monitor.top < top + height)
      return true;
  }
  return false;
}

// A place along one axis: at least `reach` of `size` between `low` and `high`.
int64_t ClampPlace(int64_t place, int64_t size, int64_t low, int64_t high, int64_t reach) {
  // The lower bound leaves reach pixels inside at the high edge, and the upper bound leaves reach
  // pixels at the low edge. Example: screen 0..1920, size 800, reach 32 gives -768..1888. The min
  // keeps the lower bound no greater than the upper, as std::clamp requires, on a screen too
  // narrow for both.
  return std::clamp(place, std::min(low - size + reach, high - reach), high - reach);
}

// A place along one axis within `low` to `high`, the low edge winning where
// `size` does not fit.
int64_t PlaceWithin(int64_t place, int64_t size, int64_t low, int64_t high) {
  // Example: work area 0..1920, size 400, place 1800 gives 1520. With size 2500, min gives -580
  // and max lifts it to 0, keeping the top-left on the area.
  return std::max(std::min(place, high - size), low);
}

// Division truncates toward zero; a size larger than the range centres to a place before low.
int64_t CentredOn(int64_t low, int64_t high, int64_t size) { return low + (high - low - size) / 2; }

}  // namespace

// The virtual screen's origin can be negative when a monitor lies left of or above the primary, so
// right and bottom are origin plus extent.
WindowLimits CurrentWindowLimits(int dpi) {
  const int x = GetSystemMetrics(SM_XVIRTUALSCREEN);
  const int y = GetSystemMetrics(SM_YVIRTUALSCREEN);
  return {SIZE{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)},
          RECT{x, y, x + GetSystemMetrics(SM_CXVIRTUALSCREEN), y + GetSystemMetrics(SM_CYVIRTUALSCREEN)}, dpi};
}

RECT ClampWindowBounds(int64_t left, int64_t top, int64_t width, int64_t height, const WindowLimits& limits) {
  // The max with 1 keeps clamp's upper bound at least 1 even if the system reports a zero tracking
  // size.
  width = std::clamp<int64_t>(width, 1, std::max<int64_t>(limits.largest.cx, 1));
  height = std::clamp<int64_t>(height, 1, std::max<int64_t>(limits.largest.cy, 1));
  // Taking min(reach, width) makes the two bounds in ClampPlace reduce to low and high - width, so
  // a window narrower than reach must lie wholly on the screen.
  const int64_t reach = ui::ScaleSize(kReachable, limits.dpi);
  left = ClampPlace(left, width, limits.screen.left, limits.screen.right, std::min(reach, width));
  top = ClampPlace(top, height, limits.screen.top, limits.screen.bottom, std::min(reach, height));
  return RECT{static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(left + width),
              static_cast<LONG>(top + height)};
}

RECT PopupBoundsAsked(std::optional<POINT> place, int64_t clientWidth, int64_t clientHeight, const RECT& owner,
                      std::span<const MonitorArea> monitors, SIZE largest,
                      const std::function<PopupMeasures(int dpi)>& measuresAt) {
  // A negative asked size counts as 0, and a huge one as the largest window, before the monitor
  // lookup uses it.
  const int64_t mostWidth = std::max<int64_t>(largest.cx, 1), mostHeight = std::max<int64_t>(largest.cy, 1);
  clientWidth = std::clamp<int64_t>(clientWidth, 0, mostWidth);
  clientHeight = std::clamp<int64_t>(clientHeight, 0, mostHeight);
  // The rectangle asked for decides the monitor, and so the scale it is measured at.
  const int64_t askedLeft = place ? place->x : CentredOn(owner.left, owner.right, clientWidth);
  const int64_t askedTop = place ? place->y : CentredOn(owner.top, owner.bottom, clientHeight);
  // Null only with no monitors; the pop-up is then measured at the design DPI and held to no work
  // area.
  const MonitorArea* monitor =
      MonitorOfRect(monitors, askedLeft, askedTop, askedLeft + clientWidth, askedTop + clientHeight);
  const PopupMeasures measures = measuresAt(monitor ? monitor->dpi : ui::kDesignDpi);
  // Example: client 200x150, leastClient 300, frame 16x39 gives outer 316x339.
  const int64_t width =
      std::clamp<int64_t>(std::max<int64_t>(clientWidth, measures.leastClient) + measures.frame.cx, 1, mostWidth);
  const int64_t height =
      std::clamp<int64_t>(std::max<int64_t>(clientHeight, measures.leastClient) + measures.frame.cy, 1, mostHeight);
  // Centring is done again with the outer size, so the whole frame, not the client area, is
  // centred on the owner.
  int64_t left = place ? place->x : CentredOn(owner.left, owner.right, width);
  int64_t top = place ? place->y : CentredOn(owner.top, owner.bottom, height);
  if (monitor) {
    left = PlaceWithin(left, width, monitor->work.left, monitor->work.right);
    top = PlaceWithin(top, height, monitor->work.top, monitor->work.bottom);
  }
  return RECT{static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(left + width),
              static_cast<LONG>(top + height)};
}

FormPlacement DecideFormPlacement(const FormPositionRules& rules, const UserSettingValues& stored,
                                  std::span<const MonitorArea> monitors, const WindowLimits& limits) {
  FormPlacement placement;
  // Full screen reads nothing stored: the start-up maximizes the window itself.
  if (rules.fullScreen) return placement;
  placement.clientSize = rules.clientSize;
  // The size needs both width and height stored. It is clamped at 0,0 only to bound the size, and
  // the place from that call is not used.
  bool keepsUserBounds = rules.resizable && rules.saveUserPos;
  if (keepsUserBounds && stored.width && stored.height) {
    const RECT held = ClampWindowBounds(0, 0, *stored.width, *stored.height, limits);
    placement.outerSize = SIZE{held.right - held.left, held.bottom - held.top};
    // Out of range, outerSizeDpi stays 0, which StoredSizeAt takes as no scaling.
    if (stored.dpi && *stored.dpi >= kLeastStoredDpi && *stored.dpi <= kMostStoredDpi)
      placement.outerSizeDpi = *stored.dpi;
  }
  // Centring beats system placement, which beats a stored place. Where stays Centered when no
  // stored place is on a monitor.
  if (rules.center) {
    placement.where = FormPlacement::Where::Centered;
  } else if (rules.systemPlacement) {
    placement.where = FormPlacement::Where::SystemDefault;
  } else if (keepsUserBounds && stored.left && stored.top) {
    // The monitor test uses the stored outer size when there is one, else the project's client
    // size.
    SIZE size = placement.outerSize.value_or(rules.clientSize);
    if (OnSomeMonitor(*stored.left, *stored.top, size.cx, size.cy, monitors)) {
      // The reachable margin is counted at the DPI of the monitor the stored rectangle is on, not
      // at limits.dpi.
      WindowLimits atItsMonitor = limits;
      if (const MonitorArea* monitor = MonitorOfRect(monitors, *stored.left, *stored.top,
                                                     int64_t{*stored.left} + size.cx, int64_t{*stored.top} + size.cy))
        atItsMonitor.dpi = monitor->dpi;
      const RECT held = ClampWindowBounds(*stored.left, *stored.top, size.cx, size.cy, atItsMonitor);
      placement.where = FormPlacement::Where::Stored;
      placement.position = POINT{held.left, held.top};
    }
  }
  // Only a stored 1 means maximized; this is read even when the user's bounds are not kept.
  placement.maximized = stored.maximized == 1;
  return placement;
}

int LandingDpi(POINT position, SIZE first, const std::function<SIZE(int dpi)>& sizeAt,
               std::span<const MonitorArea> monitors) {
  auto landsOn = [&](SIZE size) {
    return MonitorOfRect(monitors, position.x, position.y, int64_t{position.x} + size.cx,
                         int64_t{position.y} + size.cy);
  };
  const MonitorArea* start = landsOn(first);
  // With no monitors the design DPI is used; after this check landsOn cannot return null.
  if (!start) return ui::kDesignDpi;
  // Each step sizes the window for where the last one landed; with a scale of
  // each monitor tried, a path that has not settled goes round.
  int dpi = start->dpi;
  // At most monitors.size() + 1 sizings. Example: monitors at 96 and 144 DPI, where sized at 144
  // the window lands on the 96 one and sized at 96 on the 144 one; this never settles, so the 1x1
  // rectangle at the top-left decides.
  for (size_t step = 0; step <= monitors.size(); ++step) {
    const int landing = landsOn(sizeAt(dpi))->dpi;
    if (landing == dpi) return dpi;
    dpi = landing;
  }
  return landsOn(SIZE{1, 1})->dpi;
}

SIZE StoredSizeAt(const FormPlacement& placement, int dpi, const WindowLimits& limits) {
  if (!placement.outerSize) return SIZE{};
  const SIZE& size = *placement.outerSize;
  // A DPI of 0 means none was stored, so the size is used as is.
  if (placement.outerSizeDpi <= 0 || placement.outerSizeDpi == dpi) return size;
  // The size is held to the limits already, so the scaled one fits 32 bits.
  const RECT held = ClampWindowBounds(0, 0, ui::ScaleSize(size.cx, dpi, placement.outerSizeDpi),
                                      ui::ScaleSize(size.cy, dpi, placement.outerSizeDpi), limits);
  return SIZE{held.right - held.left, held.bottom - held.top};
}

// Stored moved by the taskbar, a tool window crept across the screen by its
// size with every run.
RECT NormalBoundsOnScreen(const RECT& normal, bool toolWindow, const RECT& monitor, const RECT& workArea) {
  RECT onScreen = normal;
  // Example: a taskbar 48 pixels wide on the left gives an offset of 48, moving the rectangle
  // right by 48.
  if (!toolWindow) OffsetRect(&onScreen, workArea.left - monitor.left, workArea.top - monitor.top);
  return onScreen;
}

void SetFormPositionToSave(UserSettingValues& values, bool maximized, const RECT& normalBounds, int dpi,
                           const WindowLimits& limits) {
  // When maximized, left, top, width, height and dpi keep whatever values they already held.
  values.maximized = maximized ? 1 : 0;
  if (maximized) return;
  // Width and height are taken in 64 bits, so extreme or inverted sides cannot overflow; widths
  // below 1 become 1.
  const RECT held = ClampWindowBounds(normalBounds.left, normalBounds.top,
                                      int64_t{normalBounds.right} - normalBounds.left,
                                      int64_t{normalBounds.bottom} - normalBounds.top, limits);
  values.left = held.left;
  values.top = held.top;
  values.width = held.right - held.left;
  values.height = held.bottom - held.top;
  values.dpi = dpi;
}

}  // namespace qh
