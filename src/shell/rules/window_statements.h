#pragma once
#include <string>
#include <string_view>

namespace qh {

// The statements the main window runs in the page for messages it receives.
// Names and paths go in as JavaScript string literals with the bridge's string
// escaping, so a quote, a line break or a U+0000 in them cannot end the
// literal early.
std::wstring NotificationClickStatement(std::wstring_view notificationName);
std::wstring HotkeyStatement(int hotkeyId);
std::wstring OpenFileByPathStatement(std::wstring_view path);

}  // namespace qh
