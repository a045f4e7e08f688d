#pragma once
#include <windows.h>

namespace qh {

enum TRoundedCornerType { rcDefault, rcOff, rcOn, rcSmall };

// The desktop window manager's corner preference for `corners`.
DWORD CornerPreferenceOf(TRoundedCornerType corners);

// Sets the window's corner preference where the system has one (build 22000 and
// later); returns whether it was asked to. `buildNumber` is the system's real
// build, not the one a compatibility layer reports.
bool ApplyRoundedCorners(HWND window, TRoundedCornerType corners, DWORD buildNumber);
// The same with the running system's build.
bool ApplyRoundedCorners(HWND window, TRoundedCornerType corners);

}  // namespace qh
