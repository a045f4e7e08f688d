#include "shell/rules/form_position.h"

#include <algorithm>

#include "ui/dpi.h"

namespace qh {
namespace {

// What of a window stays on the screen at the least, so that it can be reached.
constexpr int64_t kReachable = 32;

bool OnSomeMonitor(int64_t left, int64_t top, int64_t width, int64_t height, std::span<const RECT> monitors) {
  for (const RECT& monitor : monitors)
    if (left < monitor.right && monitor.left < left + width && top < monitor.bottom && monitor.top < top + height)
      return true;
  return false;
}

// A place along one axis: at least `reach` of `size` between `low` and `high`.
int64_t ClampPlace(int64_t place, int64_t size, int64_t low, int64_t high, KeptOnScreen kept) {
  const int64_t reach = kept == KeptOnScreen::Whole ? size : std::min(kReachable, size);
  return std::clamp(place, std::min(low - size + reach, high - reach), high - reach);
}

}  // namespace

WindowLimits CurrentWindowLimits() {
  const int x = GetSystemMetrics(SM_XVIRTUALSCREEN);
  const int y = GetSystemMetrics(SM_YVIRTUALSCREEN);
  return {SIZE{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)},
          RECT{x, y, x + GetSystemMetrics(SM_CXVIRTUALSCREEN), y + GetSystemMetrics(SM_CYVIRTUALSCREEN)}};
}

RECT ClampWindowBounds(int64_t left, int64_t top, int64_t width, int64_t height, const WindowLimits& limits,
                       KeptOnScreen kept) {
  width = std::clamp<int64_t>(width, 1, std::max<int64_t>(limits.largest.cx, 1));
  height = std::clamp<int64_t>(height, 1, std::max<int64_t>(limits.largest.cy, 1));
  left = ClampPlace(left, width, limits.screen.left, limits.screen.right, kept);
  top = ClampPlace(top, height, limits.screen.top, limits.screen.bottom, kept);
  return RECT{static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(left + width),
              static_cast<LONG>(top + height)};
}

RECT PopupBoundsAsked(std::optional<POINT> place, int64_t width, int64_t height, const RECT& owner,
                      const WindowLimits& limits) {
  const int64_t left = place ? place->x : owner.left + (int64_t{owner.right} - owner.left - width) / 2;
  const int64_t top = place ? place->y : owner.top + (int64_t{owner.bottom} - owner.top - height) / 2;
  return ClampWindowBounds(left, top, width, height, limits, KeptOnScreen::Whole);
}

FormPlacement DecideFormPlacement(const FormPositionRules& rules, const UserSettingValues& stored,
                                  std::span<const RECT> monitors, const WindowLimits& limits) {
  FormPlacement placement;
  // Full screen reads nothing stored: the start-up maximizes the window itself.
  if (rules.fullScreen) return placement;
  placement.clientSize = rules.clientSize;
  bool keepsUserBounds = rules.resizable && rules.saveUserPos;
  if (keepsUserBounds && stored.width && stored.height) {
    const RECT held = ClampWindowBounds(0, 0, *stored.width, *stored.height, limits);
    placement.outerSize = SIZE{held.right - held.left, held.bottom - held.top};
    if (stored.dpi && *stored.dpi > 0) placement.outerSizeDpi = *stored.dpi;
  }
  if (rules.center) {
    placement.where = FormPlacement::Where::Centered;
  } else if (rules.systemPlacement) {
    placement.where = FormPlacement::Where::SystemDefault;
  } else if (keepsUserBounds && stored.left && stored.top) {
    SIZE size = placement.outerSize.value_or(rules.clientSize);
    if (OnSomeMonitor(*stored.left, *stored.top, size.cx, size.cy, monitors)) {
      const RECT held = ClampWindowBounds(*stored.left, *stored.top, size.cx, size.cy, limits);
      placement.where = FormPlacement::Where::Stored;
      placement.position = POINT{held.left, held.top};
    }
  }
  placement.maximized = stored.maximized == 1;
  return placement;
}

SIZE StoredSizeAt(const FormPlacement& placement, int dpi, const WindowLimits& limits) {
  if (!placement.outerSize) return SIZE{};
  const SIZE& size = *placement.outerSize;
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
  if (!toolWindow) OffsetRect(&onScreen, workArea.left - monitor.left, workArea.top - monitor.top);
  return onScreen;
}

void SetFormPositionToSave(UserSettingValues& values, bool maximized, const RECT& normalBounds, int dpi,
                           const WindowLimits& limits) {
  values.maximized = maximized ? 1 : 0;
  if (maximized) return;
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
