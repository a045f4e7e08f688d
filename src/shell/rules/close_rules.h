#pragma once

namespace qh {

// Whether a close request closes at once or asks first (OK closes, Cancel
// hides the window to the tray).
enum class CloseQueryAnswer { Close, Ask };
CloseQueryAnswer CloseQueryAnswerFor(bool reallyClose, bool useTrayIcon, bool minimizeToTray);

// What closing removes. A restarted program's new instance takes the
// temporary work folder, the user data and the cache over, so a restart
// removes nothing; deleting the user data makes clearing the cache moot.
struct CloseCleanup {
  bool deleteTempWork = false;
  bool deleteUserData = false;
  bool clearCache = false;
};
CloseCleanup CloseCleanupFor(bool deleteUserData, bool clearCache, bool restarting);

}  // namespace qh
