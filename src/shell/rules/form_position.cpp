#include "shell/rules/form_position.h"

namespace qh {
namespace {

bool OnSomeMonitor(const RECT& bounds, std::span<const RECT> monitors) {
  for (const RECT& monitor : monitors) {
    RECT common{};
    if (IntersectRect(&common, &bounds, &monitor)) return true;
  }
  return false;
}

}  // namespace

FormPlacement DecideFormPlacement(const FormPositionRules& rules, const UserSettingValues& stored,
                                  std::span<const RECT> monitors) {
  FormPlacement placement;
  // Full screen reads nothing stored: the start-up maximizes the window itself.
  if (rules.fullScreen) return placement;
  placement.clientSize = rules.clientSize;
  bool keepsUserBounds = rules.resizable && rules.saveUserPos;
  if (keepsUserBounds && stored.width && stored.height) placement.outerSize = SIZE{*stored.width, *stored.height};
  if (rules.center) {
    placement.where = FormPlacement::Where::Centered;
  } else if (rules.systemPlacement) {
    placement.where = FormPlacement::Where::SystemDefault;
  } else if (keepsUserBounds && stored.left && stored.top) {
    SIZE size = placement.outerSize.value_or(rules.clientSize);
    RECT bounds{*stored.left, *stored.top, *stored.left + size.cx, *stored.top + size.cy};
    if (OnSomeMonitor(bounds, monitors)) {
      placement.where = FormPlacement::Where::Stored;
      placement.position = POINT{*stored.left, *stored.top};
    }
  }
  placement.maximized = stored.maximized == 1;
  return placement;
}

void SetFormPositionToSave(UserSettingValues& values, bool maximized, const RECT& normalBounds) {
  values.maximized = maximized ? 1 : 0;
  if (maximized) return;
  values.left = normalBounds.left;
  values.top = normalBounds.top;
  values.width = normalBounds.right - normalBounds.left;
  values.height = normalBounds.bottom - normalBounds.top;
}

}  // namespace qh
