#include "support/app_user_state.h"

#include <windows.h>

#include <filesystem>
#include <system_error>

#include "shell/services/run_at_startup.h"
#include "shell/rules/user_settings.h"

namespace qh::test {

ScopedAppUserState::ScopedAppUserState(std::wstring projectGuid)
    : guid_(std::move(projectGuid)), settingsKey_(SettingsRegistryKeyFor(guid_)) {
  Remove();
}

// The vendor's and the product's keys above stay, however empty they look:
// another test program may have just made them on its way to its own
// application's key below, and deleting them would pull that path away.
ScopedAppUserState::~ScopedAppUserState() { Remove(); }

void ScopedAppUserState::Remove() const {
  // An empty GUID would name the parent of every application's key.
  if (guid_.empty()) return;
  RegDeleteTreeW(HKEY_CURRENT_USER, settingsKey_.c_str());
  RegDeleteKeyW(HKEY_CURRENT_USER, settingsKey_.c_str());
  RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKeyPath, guid_.c_str());
  wchar_t temp[MAX_PATH + 1];
  DWORD length = GetTempPathW(MAX_PATH + 1, temp);
  std::error_code ignored;
  if (length && length <= MAX_PATH) std::filesystem::remove_all(std::filesystem::path(temp) / guid_, ignored);
}

}  // namespace qh::test
