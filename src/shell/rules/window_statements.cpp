/*
 * Builds the JavaScript statements run in the page. The event handlers are guarded, so a missing
 * web.events or handler skips the call, while openFileByPath is called without a guard.
 */
#include "shell/rules/window_statements.h"

#include "bridge/escaping.h"

namespace qh {

std::wstring NotificationClickStatement(std::wstring_view notificationName) {
  return L"if (web && web.events && web.events.onNotificationClick) web.events.onNotificationClick(" +
         bridge::Quoted(notificationName) + L");";
}

std::wstring HotkeyStatement(int hotkeyId) {
  return L"if (web && web.events && typeof web.events.onHotkey === \"function\") web.events.onHotkey(" +
         std::to_wstring(hotkeyId) + L");";
}

std::wstring OpenFileByPathStatement(std::wstring_view path) {
  return L"openFileByPath(" + bridge::Quoted(path) + L");";
}

}  // namespace qh
