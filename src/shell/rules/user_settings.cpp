/*
 * Keeps one table of registry rows, each binding a subkey and a value name to a field of
 * UserSettingValues through a member pointer, and drives loading and saving from it. Load and Save
 * visit the row's variant and pick the typed registry call from the field's type at compile time.
 * Saving walks the table in order, filtered either by savedWithFlags or by the position subkey.
 * StartupBehaviorFor maps the behaviour number to fixed settings.
 */
#include "shell/rules/user_settings.h"

#include <array>
#include <type_traits>

#include "startup/user_registry.h"

namespace qh {
namespace {

using V = UserSettingValues;

constexpr std::array kRows = {
    UserSettingRow{kSettingsSubkey, L"UserLanguage", &V::userLanguage, false},
    UserSettingRow{kSettingsSubkey, L"UsePopOut", &V::usePopOut, true},
    UserSettingRow{kSettingsSubkey, L"popPos", &V::popPos, true},
    UserSettingRow{kSettingsSubkey, L"AutoRunAtStartup", &V::autoRunAtStartup, true},
    UserSettingRow{kSettingsSubkey, L"MinToTray", &V::minToTray, true},
    UserSettingRow{kSettingsSubkey, L"StartMin", &V::startMin, true},
    UserSettingRow{kSettingsSubkey, L"StartMax", &V::startMax, true},
    UserSettingRow{kFormPositionSubkey, L"Maximized", &V::maximized, false},
    UserSettingRow{kFormPositionSubkey, L"Left", &V::left, false},
    UserSettingRow{kFormPositionSubkey, L"Top", &V::top, false},
    UserSettingRow{kFormPositionSubkey, L"Width", &V::width, false},
    UserSettingRow{kFormPositionSubkey, L"Height", &V::height, false},
    UserSettingRow{kFormPositionSubkey, L"Dpi", &V::dpi, false},
};

void Load(const std::wstring& key, const UserSettingRow& row, V& values) {
  std::visit(
      [&](auto field) {
        auto& value = values.*field;
        using T = std::remove_reference_t<decltype(value)>;
        // The last branch is the std::optional<int32_t> case: the field is replaced only when a
        // value was read, so an unstored one keeps what the caller put there.
        if constexpr (std::is_same_v<T, std::wstring>) value = RegReadString(key, row.name, value);
        else if constexpr (std::is_same_v<T, bool>) value = RegReadBool(key, row.name, value);
        else if constexpr (std::is_same_v<T, int32_t>) value = RegReadInteger(key, row.name, value);
        else if (auto stored = RegReadOptionalInteger(key, row.name)) value = stored;
      },
      row.field);
}

void Save(const std::wstring& key, const UserSettingRow& row, const V& values) {
  std::visit(
      [&](auto field) {
        const auto& value = values.*field;
        using T = std::remove_cvref_t<decltype(value)>;
        // An empty optional writes nothing, so no registry value is created for bounds that were
        // never measured.
        if constexpr (std::is_same_v<T, std::wstring>) RegWriteString(key, row.name, value);
        else if constexpr (std::is_same_v<T, bool>) RegWriteBool(key, row.name, value);
        else if constexpr (std::is_same_v<T, int32_t>) RegWriteInteger(key, row.name, value);
        else if (value) RegWriteInteger(key, row.name, *value);
      },
      row.field);
}

}  // namespace

std::span<const UserSettingRow> UserSettingRows() { return kRows; }

void LoadUserSettingValues(const std::wstring& settingsKey, UserSettingValues& values) {
  // The row's subkey is appended to the base key, for example base + "\Settings\FormPosition" for
  // the bounds rows.
  for (const UserSettingRow& row : kRows) Load(settingsKey + row.subkey, row, values);
}

void SaveUserSettingValues(const std::wstring& settingsKey, const UserSettingValues& values) {
  for (const UserSettingRow& row : kRows)
    if (row.savedWithFlags) Save(settingsKey + row.subkey, row, values);
}

void SaveFormPositionValues(const std::wstring& settingsKey, const UserSettingValues& values) {
  for (const UserSettingRow& row : kRows) {
    if (row.subkey != kFormPositionSubkey) continue;
    Save(settingsKey + row.subkey, row, values);
    // Writing stops after "Maximized" when it is non-zero, so the stored bounds are left
    // untouched. With 0, all six position rows are written.
    if (values.maximized != 0) return;  // "Maximized" comes first in the table
  }
}

StartupBehavior StartupBehaviorFor(int startupBehavior) {
  // item shown, flag read, flag default or value, Run entry
  constexpr StartupBehavior kBehaviors[] = {
      {false, false, false, RunEntryStep::Remove},     // 0: never at log-on
      {true, true, false, RunEntryStep::FollowFlag},   // 1: the user's choice, off at first
      {true, true, true, RunEntryStep::FollowFlag},    // 2: the user's choice, on at first
      {false, false, true, RunEntryStep::Add},         // 3: always at log-on
  };
  constexpr StartupBehavior kOther = {true, false, false, RunEntryStep::Untouched};
  // Values 0 to 3 index the table. Anything else, such as -1 or 4, shows the item, sets the flag
  // to a fixed false and leaves the Run entry alone.
  return startupBehavior >= 0 && startupBehavior < 4 ? kBehaviors[startupBehavior] : kOther;
}

}  // namespace qh
