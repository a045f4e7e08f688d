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

ScopedAppUserState::~ScopedAppUserState() {
  Remove();
  // The vendor's and the product's keys above it go too once no application's
  // key is left in them (a key with sub-keys is not deleted).
  std::wstring parent = settingsKey_;
  for (int level = 0; level < 2; ++level) {
    parent.resize(parent.find_last_of(L'\\'));
    RegDeleteKeyW(HKEY_CURRENT_USER, parent.c_str());
  }
}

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
