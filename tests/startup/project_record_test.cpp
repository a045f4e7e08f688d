/*
 * Tests check the defaults of a new project record and of a fresh TProjectManager, and that names
 * and JSON keys in the project text-field table are unique. They also check the path helpers
 * IsAbsolutePath and MakeAbsolutePath, and the shapes of generated identifiers. IsGuidText is the
 * shared check for braced, upper-case GUID text.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "common/failure.h"
#include "startup/project_ids.h"
#include "startup/project_manager.h"

namespace qh {
namespace {

// regex_match must cover the whole text, so lower-case hex digits, a missing brace or extra
// characters all fail.
bool IsGuidText(const std::wstring& text) {
  static const std::wregex pattern(
      L"\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}");
  return std::regex_match(text, pattern);
}

// A fresh manager has an empty GUID but an already generated GUID-shaped FContentHash, and holds
// no projects and no project path.
TEST(ProjectManagerTest, FreshManagerHoldsANewProject) {
  TProjectManager manager;
  const TProjectItem& record = *manager.FCurrent;
  EXPECT_EQ(record.FAppTitle, L"New Project");
  EXPECT_EQ(record.FWinTitle, L"New Project");
  EXPECT_EQ(record.FVersion, L"1.0.0.0");
  EXPECT_EQ(record.FGUID, L"");
  EXPECT_TRUE(IsGuidText(record.FContentHash));
  EXPECT_EQ(record.FName, L"New Project");
  EXPECT_EQ(record.FValue, 1);
  EXPECT_TRUE(manager.FProjects.empty());
  EXPECT_TRUE(manager.FCurrentProjectPath.empty());
}

TEST(ProjectItemTest, DefaultsOfANewRecord) {
  // The third constructor argument ends up in both FGUID and FContent, as the checks below show.
  TProjectItem record(L"Title", L"2.0", L"{G}");
  struct Case {
    std::wstring TProjectItem::*field;
    std::wstring value;
  };
  const Case cases[] = {
      {&TProjectItem::FGUID, L"{G}"},
      {&TProjectItem::FCompany, L"Your Company Name"},
      {&TProjectItem::FCopyright, L"\u00C2\u00A9 Your Company Name"},
      {&TProjectItem::FWinWidth, L"900"},
      {&TProjectItem::FWinHeight, L"500"},
      {&TProjectItem::FWinShowMinBtn, L"True"},
      {&TProjectItem::FStyle, L"Charcoal Dark Slate"},
      {&TProjectItem::FAppMargin, L"30"},
      {&TProjectItem::FSaveUserWinPos, L"True"},
      {&TProjectItem::FStartupBehavior, L"0"},
      {&TProjectItem::FShadowColor, L"$000C0C0C"},
      {&TProjectItem::FShadowAlpha, L"200"},
      {&TProjectItem::FShadowBlur, L"5"},
      {&TProjectItem::FPopupAction, L"4"},
      {&TProjectItem::FTargetLanguage, L"English"},
      {&TProjectItem::FBrowserColorScheme, L"Auto"},
      {&TProjectItem::FContextMenu, L"1"},
      {&TProjectItem::FTitleType, L"0"},
      {&TProjectItem::FOneInstance, L"True"},
      {&TProjectItem::FWin64, L"True"},
      {&TProjectItem::FZoomFactor, L"1.0"},
      {&TProjectItem::FAllowExternalDrop, L"True"},
      {&TProjectItem::FAreBrowserAcceleratorKeysEnabled, L"True"},
      {&TProjectItem::FUseStyleFontColor, L""},
      {&TProjectItem::FHomePage, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.value));
    EXPECT_EQ(record.*c.field, c.value);
  }
  // RequireInternet starts true, and only a literal JSON false clears it.
  EXPECT_TRUE(record.FRequireInternet);
  EXPECT_EQ(record.FContent, L"{G}");
  EXPECT_TRUE(record.FJavaScript.starts_with(L"// Before <!DOCTYPE>,<html> and <head> tags:\r\n"));
  EXPECT_TRUE(record.FJavaScript2.ends_with(L"early\r\n// Press F11 for full screen."));
  // The third script default spans exactly three line breaks.
  EXPECT_EQ(std::count(record.FJavaScript3.begin(), record.FJavaScript3.end(), L'\n'), 3);
  // Two records never share a content password.
  EXPECT_NE(record.FContentHash, TProjectItem(L"", L"", L"").FContentHash);
}

// Field names must be unique across the whole table, and each must be found again by
// FindProjectTextField at its own entry. JSON keys need only be unique within their section, hence
// the pair of section number and key; fields without a JSON key are skipped.
TEST(ProjectFieldTableTest, NamesAndJsonKeysAreUnique) {
  std::set<std::wstring> names;
  std::set<std::pair<int, std::wstring>> keys;
  for (const ProjectTextField& field : ProjectTextFields()) {
    EXPECT_TRUE(names.insert(field.name).second) << testing::PrintToString(std::wstring(field.name));
    if (field.jsonKey) {
      EXPECT_TRUE(keys.insert({static_cast<int>(field.section), field.jsonKey}).second);
    }
    EXPECT_EQ(FindProjectTextField(field.name), &field);
  }
  EXPECT_EQ(FindProjectTextField(L"FNoSuchField"), nullptr);
}

// Absolute means any character followed by a colon and a backslash, or two backslashes with more
// after them. A drive letter is not required, and forward slashes never count.
TEST(IsAbsolutePathTest, DriveOrUncPrefixOnly) {
  struct Case {
    std::wstring path;
    bool absolute;
  };
  const Case cases[] = {
      {L"C:\\x", true}, {L"\\\\srv\\share", true}, {L"1:\\x", true}, {L"C:", false},
      {L"C:/x", false}, {L"\\\\", false},          {L"/x", false},   {L"a\\b", false},
      {L"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.path));
    EXPECT_EQ(TProjectManager::IsAbsolutePath(c.path), c.absolute);
  }
}

// The relative part is resolved against the base file's folder, with . and .. collapsed. An
// absolute second path comes back as is. An empty base or a | in the path throws Failure.
TEST(MakeAbsolutePathTest, ResolvesAgainstTheBaseFilesFolder) {
  EXPECT_EQ(TProjectManager::MakeAbsolutePath(L"C:\\proj\\sub\\app.qhp", L"..\\a.htm"),
            L"C:\\proj\\a.htm");
  EXPECT_EQ(TProjectManager::MakeAbsolutePath(L"C:\\proj\\app.qhp", L".\\b\\..\\c.htm"),
            L"C:\\proj\\c.htm");
  EXPECT_EQ(TProjectManager::MakeAbsolutePath(L"C:\\proj\\app.qhp", L"D:\\a.htm"), L"D:\\a.htm");
  EXPECT_THROW(TProjectManager::MakeAbsolutePath(L"", L""), Failure);
  EXPECT_THROW(TProjectManager::MakeAbsolutePath(L"C:\\p\\f", L"a|b"), Failure);
}

// NewGuidString gives a new braced GUID on each call, and NewShortId gives 16 upper-case hex
// digits for either value of its flag.
TEST(IdsTest, GuidAndShortIdShapes) {
  EXPECT_TRUE(IsGuidText(NewGuidString()));
  EXPECT_NE(NewGuidString(), NewGuidString());
  static const std::wregex hex16(L"[0-9A-F]{16}");
  for (bool useGuid : {true, false}) {
    SCOPED_TRACE(useGuid);
    EXPECT_TRUE(std::regex_match(NewShortId(useGuid), hex16));
  }
}

}  // namespace
}  // namespace qh
