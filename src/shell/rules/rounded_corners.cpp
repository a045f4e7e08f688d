/*
 * Maps the corner choice to the window manager's corner-preference value and sets it on a window,
 * skipping null windows and builds before 22000.
 */
#include "shell/rules/rounded_corners.h"

#include <dwmapi.h>

#include "browser/loader/app_model.h"  // TrueSystemVersion

namespace qh {
namespace {

// DWMWA_WINDOW_CORNER_PREFERENCE: older headers do not name it.
constexpr DWORD kCornerPreferenceAttribute = 33;
constexpr DWORD kFirstBuildWithCorners = 22000;

}  // namespace

DWORD CornerPreferenceOf(TRoundedCornerType corners) {
  switch (corners) {
    case rcOff: return 1;
    case rcOn: return 2;
    case rcSmall: return 3;
    // rcDefault, and any value outside the enum, fall through to 0, the default preference.
    case rcDefault: break;
  }
  return 0;
}

bool ApplyRoundedCorners(HWND window, TRoundedCornerType corners, DWORD buildNumber) {
  if (!window || buildNumber < kFirstBuildWithCorners) return false;
  const DWORD preference = CornerPreferenceOf(corners);
  // The call's result is not checked, so true means only that the attribute was requested.
  DwmSetWindowAttribute(window, kCornerPreferenceAttribute, &preference, sizeof(preference));
  return true;
}

bool ApplyRoundedCorners(HWND window, TRoundedCornerType corners) {
  return ApplyRoundedCorners(window, corners, TrueSystemVersion().dwBuildNumber);
}

}  // namespace qh
