/*
 * Checks how user settings persist in HKEY_CURRENT_USER: each fixture test works under its own
 * ScratchRegistryKey, writes values there and reads them back with LoadUserSettingValues. Window
 * bounds take their own path, SetFormPositionToSave then SaveFormPositionValues into a
 * FormPosition subkey, apart from the flags written by SaveUserSettingValues. The last tests cover
 * the table of start-up behaviours and the real Run key entry, which is added and then removed.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "shell/rules/form_position.h"
#include "shell/services/run_at_startup.h"
#include "shell/rules/user_settings.h"
#include "startup/user_registry.h"
#include "support/app_user_state.h"
#include "support/scratch.h"

namespace qh {
namespace {

// Returns no names when the key cannot be opened; otherwise it enumerates until the first failing
// RegEnumValueW, which includes running out of values.
std::vector<std::wstring> ValueNames(const std::wstring& key) {
  std::vector<std::wstring> names;
  HKEY opened = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return names;
  for (DWORD i = 0;; ++i) {
    wchar_t name[256];
    // Reset on each pass, because RegEnumValueW overwrites it with the length of the name it
    // returned.
    DWORD length = 256;
    if (RegEnumValueW(opened, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name, length);
  }
  RegCloseKey(opened);
  return names;
}

class UserSettingsTest : public testing::Test {
protected:
  test::ScratchRegistryKey scratch_;
  // Both paths hang under the scratch key, so they are per fixture and the real settings are
  // untouched.
  std::wstring Settings() const { return scratch_.path() + L"\\Settings"; }
  std::wstring Position() const { return scratch_.path() + L"\\Settings\\FormPosition"; }
};

TEST_F(UserSettingsTest, NothingStoredKeepsTheDefaultsGiven) {
  UserSettingValues values;
  // Values set before the load must survive when nothing is stored, so a load with nothing stored
  // keeps the defaults it is given.
  values.autoRunAtStartup = true;  // the default under start-up behaviour 2
  values.userLanguage = L"keep";
  LoadUserSettingValues(scratch_.path(), values);
  EXPECT_TRUE(values.autoRunAtStartup);
  EXPECT_EQ(values.userLanguage, L"keep");
  EXPECT_EQ(values.popPos, L"epTop");
  EXPECT_FALSE(values.usePopOut || values.minToTray || values.startMin || values.startMax);
  EXPECT_EQ(values.maximized, 0);
  EXPECT_FALSE(values.left || values.top || values.width || values.height || values.dpi);
}

TEST_F(UserSettingsTest, SavedValuesComeBackUnderTheirNames) {
  UserSettingValues saved;
  saved.usePopOut = true;
  saved.popPos = L"epBottom";
  saved.autoRunAtStartup = true;
  saved.minToTray = true;
  saved.startMin = false;
  saved.startMax = true;
  // Bounds of -20, 40 to 780, 640 at 144 DPI are stored as Left -20 and Height 600 (640 - 40), and
  // load back as width 800 at 144 DPI.
  SetFormPositionToSave(saved, false, RECT{-20, 40, 780, 640}, 144, CurrentWindowLimits(144));
  SaveUserSettingValues(scratch_.path(), saved);
  SaveFormPositionValues(scratch_.path(), saved);

  // The six flags and no language: the language menu writes that.
  std::vector<std::wstring> names = ValueNames(Settings());
  // The registry gives no fixed enumeration order, so the names are sorted before comparing.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::wstring>{L"AutoRunAtStartup", L"MinToTray", L"StartMax", L"StartMin",
                                              L"UsePopOut", L"popPos"}));
  EXPECT_EQ(RegReadString(Settings(), L"popPos", L""), L"epBottom");
  EXPECT_EQ(RegReadInteger(Position(), L"Left", 0), -20);
  EXPECT_EQ(RegReadInteger(Position(), L"Height", 0), 600);

  UserSettingValues loaded;
  LoadUserSettingValues(scratch_.path(), loaded);
  EXPECT_TRUE(loaded.usePopOut && loaded.autoRunAtStartup && loaded.minToTray && loaded.startMax);
  EXPECT_FALSE(loaded.startMin);
  EXPECT_EQ(loaded.popPos, L"epBottom");
  EXPECT_EQ(loaded.maximized, 0);
  EXPECT_EQ(loaded.left, -20);
  EXPECT_EQ(loaded.top, 40);
  EXPECT_EQ(loaded.width, 800);
  EXPECT_EQ(loaded.height, 600);
  EXPECT_EQ(loaded.dpi, 144);
}

TEST_F(UserSettingsTest, ClosingMaximizedKeepsTheNormalBoundsStoredBefore) {
  UserSettingValues values;
  SetFormPositionToSave(values, false, RECT{10, 20, 110, 220}, 96, CurrentWindowLimits(96));
  SaveFormPositionValues(scratch_.path(), values);
  // The reload below shows that this maximized save set maximized to 1 but left the earlier bounds
  // of 10, 20, 100 x 200 and their 96 DPI in place.
  SetFormPositionToSave(values, true, RECT{0, 0, 5000, 5000}, 192, CurrentWindowLimits(192));
  SaveFormPositionValues(scratch_.path(), values);

  UserSettingValues loaded;
  LoadUserSettingValues(scratch_.path(), loaded);
  EXPECT_EQ(loaded.maximized, 1);
  EXPECT_EQ(loaded.left, 10);
  EXPECT_EQ(loaded.width, 100);
  EXPECT_EQ(loaded.height, 200);
  EXPECT_EQ(loaded.dpi, 96);  // the scale of those bounds
}

TEST_F(UserSettingsTest, AValueOfAnotherTypeGivesTheDefault) {
  // Both are stored as strings where numbers are expected; the load ignores them and keeps the
  // defaults instead of parsing the text.
  RegWriteString(Settings(), L"StartMax", L"1");
  RegWriteString(Position(), L"Left", L"15");
  UserSettingValues values;
  LoadUserSettingValues(scratch_.path(), values);
  EXPECT_FALSE(values.startMax);
  EXPECT_FALSE(values.left);
}

TEST(StartupBehaviorTest, EachBehaviourGivesItemFlagAndRunEntry) {
  struct Case {
    int behavior;
    bool shown, read, flag;
    RunEntryStep run;
  };
  // Behaviours 4 and -1 give the same row, so any value outside 0 to 3 shows the item and leaves
  // the Run entry untouched.
  const Case cases[] = {
      {0, false, false, false, RunEntryStep::Remove},   {1, true, true, false, RunEntryStep::FollowFlag},
      {2, true, true, true, RunEntryStep::FollowFlag},  {3, false, false, true, RunEntryStep::Add},
      {4, true, false, false, RunEntryStep::Untouched}, {-1, true, false, false, RunEntryStep::Untouched},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.behavior);
    StartupBehavior behavior = StartupBehaviorFor(c.behavior);
    EXPECT_EQ(behavior.itemShown, c.shown);
    EXPECT_EQ(behavior.readStored, c.read);
    EXPECT_EQ(behavior.autoRunDefault, c.flag);
    EXPECT_EQ(behavior.runEntry, c.run);
  }
}

TEST(RunAtStartupTest, TheEntryHoldsTheQuotedPathUntilRemoved) {
  // The Run key exists in every profile; make sure of it without touching its values.
  HKEY run = nullptr;
  // RegCreateKeyExW opens the key if it exists, and only KEY_READ is asked for.
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kRunKeyPath, 0, nullptr, 0, KEY_READ, nullptr, &run, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(run);
  // The process id makes the name unique to each test run.
  test::ScopedAppUserState app(L"{QuillhavenTest-" + std::to_wstring(GetCurrentProcessId()) + L"}");
  const std::wstring exe = L"C:\\Program Files\\Quill App\\no such program.exe";
  AddRunAtStartup(app.guid(), exe);
  // The path holds spaces, so the entry is stored wrapped in quotes; the program itself need not
  // exist.
  EXPECT_EQ(RegReadString(kRunKeyPath, app.guid(), L""), L"\"" + exe + L"\"");
  RemoveRunAtStartup(app.guid());
  // Getting the fallback "gone" back shows the value was deleted, not just emptied.
  EXPECT_EQ(RegReadString(kRunKeyPath, app.guid(), L"gone"), L"gone");
}

}  // namespace
}  // namespace qh
