#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace qh {

// The application's per-user key, relative to HKEY_CURRENT_USER.
inline std::wstring SettingsRegistryKeyFor(std::wstring_view projectGuid) {
  return L"Software\\Hollisford\\Brindlecart\\" + std::wstring(projectGuid);
}

// The user's own choices and the window's last place, as kept under the
// application's per-user key. A value that is not stored keeps what the
// caller put in before loading, so the initialisers are the defaults.
struct UserSettingValues {
  std::wstring userLanguage;
  bool usePopOut = false;
  std::wstring popPos = L"epTop";
  bool autoRunAtStartup = false;  // true by default with start-up behaviour 2
  bool minToTray = false;
  bool startMin = false;
  bool startMax = false;
  int32_t maximized = 0;
  // The last normal bounds; nothing stored (a first start) leaves them empty.
  std::optional<int32_t> left, top, width, height;
  // The DPI the size was measured at; none in a place stored before it was kept.
  std::optional<int32_t> dpi;
};

// One stored value: the key below the settings key, its name, its field (the
// field's type is the value's kind), and whether closing writes it back. The
// language is written by the language menu when the user picks one, and the
// position has its own rule at close.
struct UserSettingRow {
  const wchar_t* subkey;
  const wchar_t* name;
  std::variant<std::wstring UserSettingValues::*, bool UserSettingValues::*, int32_t UserSettingValues::*,
               std::optional<int32_t> UserSettingValues::*>
      field;
  bool savedWithFlags;
};

std::span<const UserSettingRow> UserSettingRows();

inline constexpr const wchar_t* kSettingsSubkey = L"\\Settings";
inline constexpr const wchar_t* kFormPositionSubkey = L"\\Settings\\FormPosition";

// Reads every row under `settingsKey` (relative to HKEY_CURRENT_USER) into
// `values`; a missing value leaves the field as it was.
void LoadUserSettingValues(const std::wstring& settingsKey, UserSettingValues& values);
// Writes the flag rows in table order ("UsePopOut" ... "StartMax").
void SaveUserSettingValues(const std::wstring& settingsKey, const UserSettingValues& values);
// Writes "Maximized", and the bounds only when it is 0, so that a window closed
// maximized keeps the normal bounds stored before.
void SaveFormPositionValues(const std::wstring& settingsKey, const UserSettingValues& values);

// What the project's start-up behaviour makes of the "Run at Windows Startup"
// item, the auto-run flag and the Run entry.
enum class RunEntryStep { Remove, Add, FollowFlag, Untouched };
struct StartupBehavior {
  bool itemShown;
  bool readStored;      // the flag is the stored "AutoRunAtStartup" ...
  bool autoRunDefault;  // ... with this default; else it is this value
  RunEntryStep runEntry;
};
// From `FStartupBehavior` read as an integer (0 when it is not a number).
StartupBehavior StartupBehaviorFor(int startupBehavior);

}  // namespace qh
