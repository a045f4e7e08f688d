#pragma once
#include <string>
#include <string_view>

namespace qh {

// The current user's list of programs started at log-on.
inline constexpr const wchar_t* kRunKeyPath = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// The entry's data: the path in double quotes, so that a path with blanks
// starts this program and not whatever its first word names.
std::wstring RunAtStartupCommand(std::wstring_view exePath);

// Write or delete the value `name` under the Run key of the current user. The
// key is opened, never created; when it cannot be opened nothing changes.
void AddRunAtStartup(const std::wstring& name, std::wstring_view exePath);
void RemoveRunAtStartup(const std::wstring& name);

}  // namespace qh
