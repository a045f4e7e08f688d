/*
 * Tests fix how TProjectManager reads a project's settings text into its current TProjectItem.
 * They cover which JSON keys fill which fields, how non-string values become text, what a failed
 * load leaves behind, how the older Key=value form and unrecognised text are handled, and how
 * ClassifySettingsText sorts texts. Check is the shared driver: it loads the row's text, compares
 * the return value, reads fields through pointers to TProjectItem members, and optionally checks
 * RequireInternet and a line the log must contain. Each row gets a fresh manager, so no state
 * carries from one row to the next.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "content/html_encryption.h"
#include "startup/project_json.h"
#include "startup/project_manager.h"
#include "startup/settings_text.h"
#include "support/log_capture.h"

namespace qh {
namespace {

using Field = std::wstring TProjectItem::*;

// Pairs a pointer to one wide-string member of TProjectItem with the value it must hold after the
// load, so one table can check any field.
struct FieldCheck {
  Field field;
  std::wstring value;
};

// requireInternet and logLine default to unchecked, so rows that leave them out skip those two
// checks.
struct Case {
  const char* what;
  std::string text;  // the deciphered settings text
  bool loaded;
  std::vector<FieldCheck> checks;
  std::optional<bool> requireInternet = std::nullopt;
  const wchar_t* logLine = nullptr;
};

void Check(const Case& c, TProjectManager& manager) {
  // The capture starts before the load so that lines written during it are seen.
  test::LogCapture log;
  // The resource name passed here is the one the success line reports, as in Loaded JSON resource:
  // Settings.
  EXPECT_EQ(manager.LoadProjectFromSettingsText(c.text, L"Settings"), c.loaded);
  // The record is read whether or not the load succeeded, so the rows also fix what a failed load
  // leaves in it.
  const TProjectItem& record = *manager.FCurrent;
  for (const FieldCheck& check : c.checks) {
    SCOPED_TRACE(testing::PrintToString(check.value));
    EXPECT_EQ(record.*check.field, check.value);
  }
  if (c.requireInternet) {
    EXPECT_EQ(record.FRequireInternet, *c.requireInternet);
  }
  if (c.logLine) {
    EXPECT_TRUE(log.Contains(c.logLine)) << testing::PrintToString(log.Lines());
  }
}

TEST(ProjectJsonTest, ReadingRules) {
  // From the rows: a section that is present has each of its keys overwritten, emptied when the
  // key is absent, while a missing section keeps the record's defaults. Names match in exact case
  // and the first duplicate wins. Only a literal JSON false at project level clears
  // requireInternet. A failed JSON load leaves AppTitle empty and Version at Version: 1.00, except
  // for fields already read before the failure.
  const Case cases[] = {
      {"keys of the project and of a present section",
       R"({"project":{"appTitle":"App","guid":"{G}","window":{"width":"1024"}}})",
       true,
       {{&TProjectItem::FAppTitle, L"App"},
        {&TProjectItem::FName, L"App"},
        {&TProjectItem::FGUID, L"{G}"},
        {&TProjectItem::FWinWidth, L"1024"},
        // a key missing from a present section is emptied ...
        {&TProjectItem::FWinHeight, L""},
        {&TProjectItem::FVersion, L""},
        // ... a missing section keeps its defaults
        {&TProjectItem::FStyle, L"Charcoal Dark Slate"},
        {&TProjectItem::FOneInstance, L"True"}},
       true,
       L"LoadProjectFromResource: Loaded JSON resource: Settings"},
      {"every kind of value read as text",
       R"({"project":{"appTitle":12.50,"version":null,"builder":true,"author":false,)"
       R"("company":{"a":"b"},"copyright":["c"],"description":"\u00e9\n"}})",
       true,
       {{&TProjectItem::FAppTitle, L"12.50"},
        {&TProjectItem::FVersion, L""},
        {&TProjectItem::FBuilder, L"true"},
        {&TProjectItem::FAuthor, L"false"},
        {&TProjectItem::FCompany, L""},
        {&TProjectItem::FCopyright, L""},
        {&TProjectItem::FDescription, L"\u00e9\n"}}},
      {"the first of duplicate names, names in exact case",
       R"({"project":{"appTitle":"first","appTitle":"second","Guid":"{X}","window":{"Width":"1"}}})",
       true,
       {{&TProjectItem::FAppTitle, L"first"},
        {&TProjectItem::FGUID, L""},
        {&TProjectItem::FWinWidth, L""}}},
      {"empty values that fall back",
       R"({"project":{"browser":{"allowExternalDrop":"","areBrowserAcceleratorKeysEnabled":null},)"
       R"("advanced":{}}})",
       true,
       {{&TProjectItem::FAllowExternalDrop, L"True"},
        {&TProjectItem::FAreBrowserAcceleratorKeysEnabled, L"True"},
        {&TProjectItem::FStartupBehavior, L"0"},
        {&TProjectItem::FUserAgent, L""}}},
      {"set values do not fall back",
       R"({"project":{"browser":{"allowExternalDrop":"False"},"advanced":{"startupBehavior":"2"}}})",
       true,
       {{&TProjectItem::FAllowExternalDrop, L"False"},
        {&TProjectItem::FAreBrowserAcceleratorKeysEnabled, L"True"},
        {&TProjectItem::FStartupBehavior, L"2"}}},
      {"a JSON boolean switch arrives in lower case",
       R"({"project":{"compiler":{"oneInstance":true}}})",
       true,
       {{&TProjectItem::FOneInstance, L"true"}, {&TProjectItem::FWin64, L""}}},
      {"requireInternet literal false", R"({"project":{"requireInternet":false}})", true, {}, false},
      {"requireInternet string false", R"({"project":{"requireInternet":"false"}})", true, {}, true},
      {"requireInternet inside a section is not read",
       R"({"project":{"compiler":{"requireInternet":false}}})", true, {}, true},
      {"other members change nothing",
       R"({"fileVersion":"2.0","extra":{"project":1},"project":{"appTitle":"T","ui":{"colour":"red"}}})",
       true,
       {{&TProjectItem::FAppTitle, L"T"}, {&TProjectItem::FStyle, L""}}},
      {"a multi-line document whose first line is a brace",
       "\xEF\xBB\xBF  {  \r\n\"project\" : {\"appTitle\":\"T\"}\r\n}\r\n",
       true,
       {{&TProjectItem::FAppTitle, L"T"}}},
      {"no project object",
       R"({"Project":{"appTitle":"T"}})",
       false,
       {{&TProjectItem::FAppTitle, L""}, {&TProjectItem::FVersion, L"Version: 1.00"}}},
      {"project that is not an object",
       R"({"project":"x"})",
       false,
       {{&TProjectItem::FVersion, L"Version: 1.00"}},
       std::nullopt,
       L"JSONToProject Error: Invalid class typecast"},
      {"a section that is not an object keeps what was read before it",
       R"({"project":{"appTitle":"T","window":{"width":"1"},"ui":[]}})",
       false,
       {{&TProjectItem::FAppTitle, L"T"},
        {&TProjectItem::FWinWidth, L"1"},
        {&TProjectItem::FStyle, L"Charcoal Dark Slate"}},
       std::nullopt,
       L"JSONToProject Error: "},
      {"JSON that does not parse",
       "{\"project\":{\"appTitle\":\"T\"}",
       false,
       {{&TProjectItem::FAppTitle, L""}, {&TProjectItem::FVersion, L"Version: 1.00"}}},
      {"no lines", "", false, {{&TProjectItem::FVersion, L"Version: 1.00"}}},
  };
  // A new manager per row keeps one row's result from showing up in the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TProjectManager manager;
    Check(c, manager);
  }
}

// The older "Key=value" record is recognised but not interpreted; text that is
// neither form fails the load instead of running on a new random identity.
TEST(ProjectJsonTest, LegacyAndUnrecognisedTexts) {
  // Text in the legacy form loads but leaves AppTitle empty, Version at Version: 1.00 and the
  // width at its default of 900. Unrecognised text fails and leaves New Project and 1.0.
  const Case legacy[] = {
      {"older record", "Version: 1.00\r\n[Window]\r\nAppTitle=My App\r\nwinwidth = 1024\r\n", true,
       {{&TProjectItem::FAppTitle, L""},
        {&TProjectItem::FVersion, L"Version: 1.00"},
        {&TProjectItem::FWinWidth, L"900"},
        {&TProjectItem::FStyle, L"Charcoal Dark Slate"}}},
      {"JSON on one line with a blank after the brace counts as neither",
       R"({ "project":{"appTitle":"T"}})", false,
       {{&TProjectItem::FAppTitle, L"New Project"}, {&TProjectItem::FVersion, L"1.0"}}},
      {"a JSON array", "[1]", false, {{&TProjectItem::FAppTitle, L"New Project"}}},
      {"text without a known key", "Hello=world\r\n", false, {{&TProjectItem::FVersion, L"1.0"}}},
      {"control characters", "AppTitle=x\x01\r\n", false, {{&TProjectItem::FVersion, L"1.0"}}},
      {"a blank line", "\r\n", false, {{&TProjectItem::FVersion, L"1.0"}}},
      {"invalid UTF-8", "AppTitle=\xC3\x28\r\n", false,
       {{&TProjectItem::FAppTitle, L"New Project"}, {&TProjectItem::FVersion, L"1.0"}},
       std::nullopt, L"LoadProjectFromResource Error: The settings text is not valid UTF-8"},
  };
  // Same driver as above, one fresh manager per row.
  for (const Case& c : legacy) {
    SCOPED_TRACE(c.what);
    TProjectManager manager;
    Check(c, manager);
  }
  // A legacy record gets a GUID when it has none.
  TProjectManager first, second;
  ASSERT_TRUE(first.LoadProjectFromSettingsText("AppTitle=x", L"Settings"));
  ASSERT_TRUE(second.LoadProjectFromSettingsText("AppTitle=x", L"Settings"));
  // 38 is 32 hex digits, four dashes and two braces.
  EXPECT_EQ(first.FCurrent->FGUID.size(), 38u);
  EXPECT_NE(first.FCurrent->FGUID, second.FCurrent->FGUID);
}

TEST(ProjectJsonTest, WrongPasswordOrDamagedDataFailsTheLoad) {
  const std::string json = R"({"project":{"appTitle":"Cipher test","guid":"{G}","window":{"width":"800"}}})";
  // The JSON is enciphered under one password, and each attempt deciphers with its own password
  // before loading. A wrong password or damaged bytes must yield text that the loader rejects.
  std::string stored = THTMLEncryption::EncryptBytes(json, L"right");
  std::string damagedIv = stored;
  damagedIv[0] ^= 0x40;  // flips one bit of the first character: '{' becomes ';'
  std::string damagedBlock = stored;
  damagedBlock[20] ^= 0x01;  // garbles the first block, flips one bit of the second
  struct Attempt {
    const char* what;
    std::string stored;
    const wchar_t* password;
    bool loaded;
  };
  const Attempt attempts[] = {
      {"right password", stored, L"right", true},
      {"wrong password", stored, L"wrong", false},
      {"damaged initial vector", damagedIv, L"right", false},
      {"damaged block", damagedBlock, L"right", false},
  };
  for (const Attempt& a : attempts) {
    SCOPED_TRACE(a.what);
    TProjectManager manager;
    EXPECT_EQ(manager.LoadProjectFromSettingsText(THTMLEncryption::DecryptBytes(a.stored, a.password),
                                                  L"Settings"),
              a.loaded);
    // A rejected load leaves the GUID empty, so no identity from the damaged text is kept.
    EXPECT_EQ(manager.FCurrent->FGUID, a.loaded ? L"{G}" : L"");
  }
}

// Without FCurrentProjectPath the home page stays as written; with one, JSONToProject resolves it
// against the project file's folder.
TEST(ProjectJsonTest, HomePageIsMadeAbsoluteOnlyWithAProjectPath) {
  const std::string json = R"({"project":{"homePage":"web\\index.html"}})";
  TProjectManager runtime;
  ASSERT_TRUE(runtime.LoadProjectFromSettingsText(json, L"Settings"));
  EXPECT_EQ(runtime.FCurrent->FHomePage, L"web\\index.html");

  TProjectManager editing;
  editing.FCurrentProjectPath = L"C:\\p\\app.web";
  // JSONToProject is called directly on a parsed root and a separate record, without the
  // settings-text classification in front of it.
  auto root = json::Parse(json);
  ASSERT_TRUE(root.has_value());
  TProjectItem record(L"", L"", L"");
  ASSERT_TRUE(editing.JSONToProject(*root, record));
  EXPECT_EQ(record.FHomePage, L"C:\\p\\web\\index.html");
  // A web address is no path: it stays as written.
  ASSERT_TRUE(editing.JSONToProject(*json::Parse(R"({"project":{"homePage":"Https://example.com/?a=1"}})"), record));
  EXPECT_EQ(record.FHomePage, L"Https://example.com/?a=1");

  test::LogCapture log;
  // The | character makes resolving the home page fail. The width of 1 in the same text is then
  // not applied, and the record keeps the 900 it already had.
  auto invalid = json::Parse(R"({"project":{"homePage":"a|b","window":{"width":"1"}}})");
  EXPECT_FALSE(editing.JSONToProject(*invalid, record));
  EXPECT_TRUE(log.Contains(L"JSONToProject Error: "));
  EXPECT_EQ(record.FWinWidth, L"900");
}

// JSON means the first trimmed line is a lone brace or starts with a brace directly followed by a
// quote. Legacy needs recognised Key=value lines, with blank lines before them allowed.
TEST(SettingsTextTest, JsonIsTheFirstTrimmedLine) {
  struct Case {
    std::wstring text;
    SettingsTextForm form;
  };
  // Both the broken JSON row and the {} row show that the classification inspects only how the
  // text starts and does not parse it.
  const Case cases[] = {
      {L"", SettingsTextForm::Empty},
      {L"{", SettingsTextForm::Json},
      {L" \t{\r\n}", SettingsTextForm::Json},
      {L"{\"a\":1}", SettingsTextForm::Json},
      {L"{\"broken", SettingsTextForm::Json},
      {L"{ \"a\":1}", SettingsTextForm::Unrecognised},
      {L"{}", SettingsTextForm::Unrecognised},
      {L"x\r{", SettingsTextForm::Unrecognised},
      {L"Version: 1.00\nGUID={A}", SettingsTextForm::Legacy},
      {L"\r\n\tAppProject = x", SettingsTextForm::Legacy},
      {L"URL=a=b", SettingsTextForm::Unrecognised},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(ClassifySettingsText(c.text), c.form);
  }
}

}  // namespace
}  // namespace qh
