#pragma once
#include <windows.h>

namespace qh {

// The main window's request to itself (and the notification tray icon's) to
// come back up.
inline constexpr UINT WM_QH_RESTORE_WINDOW = WM_USER + 1;

// The hand-over from a second instance to the running one; the sender is the
// entry, the receiver the main window.
inline constexpr UINT WM_QH_ACTIVATE_INSTANCE = WM_USER + 42;
inline constexpr UINT WM_QH_CLOSE_INSTANCE = WM_USER + 43;
inline constexpr ULONG_PTR kCopyDataFileTag = 0xDE1F1DAB;
// The running window's answers to a hand-over: 0 is "not taken" (it is closing:
// ask again, or take its place once it has gone). A file it will never give to
// a page (another site's page is shown, its browser has gone) is refused for
// good, so that the second instance stops asking instead of asking until its
// bound; a sender that knows only 0 and 1 reads it as taken, which it is as far
// as that sender can do anything about it.
inline constexpr LRESULT kHandOverTaken = 1;
inline constexpr LRESULT kHandOverRefused = 2;

// The file path carried by a hand-over copy-data message: zero-terminated UTF-16
// in the data block. Empty when the tag is not ours.
std::wstring FilePathFromCopyData(const COPYDATASTRUCT& data);

}  // namespace qh
