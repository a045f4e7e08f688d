/*
 * Makes two closing decisions: whether a close request asks first when the tray is in use, and
 * what closing deletes afterwards.
 */
#include "shell/rules/close_rules.h"

namespace qh {

CloseQueryAnswer CloseQueryAnswerFor(bool reallyClose, bool useTrayIcon, bool minimizeToTray) {
  if (reallyClose) return CloseQueryAnswer::Close;
  if (!useTrayIcon && !minimizeToTray) return CloseQueryAnswer::Close;
  return CloseQueryAnswer::Ask;
}

CloseCleanup CloseCleanupFor(bool deleteUserData, bool clearCache, bool restarting) {
  if (restarting) return {};
  // Example: deleteUserData and clearCache both true give {true, true, false}. Unless restarting,
  // the temporary work folder is always removed.
  return {true, deleteUserData, !deleteUserData && clearCache};
}

}  // namespace qh
