/*
 * Table tests for the pure decisions the main form makes from its project record and command line:
 * the shadow's look, which style to apply, the start address, the browser's extra switches, and
 * which names may serve as a temporary work folder. Each case builds a TProjectItem or an argument
 * list, calls one decision function and compares the result field by field, with no form or
 * browser involved.
 */
#include <gtest/gtest.h>

#include "shell/form/main_form_internal.h"
#include "startup/project_record.h"

namespace qh {
namespace {

// Only "true", in any letter case, shows the shadow; "1" or empty hides it. Hidden gives no colour
// and the defaults.
TEST(MainFormDecisions, ShadowLookFromTheRecord) {
  struct Case {
    const wchar_t* use;
    const wchar_t* color;
    const wchar_t* alpha;
    const wchar_t* offsetX;
    bool visible;
    std::optional<ui::Color> expectedColor;
    int opacity;
    int offsetX_;
  } cases[] = {
      {L"TRUE", L"clRed", L"120", L"4", true, ui::clRed, 120, 4},
      {L"true", L"banana", L"half", L"", true, std::nullopt, 200, 10},
      {L"True", L"$000C0C0C", L"", L"x", true, ui::Color(0x0C0C0C), 200, 10},
      {L"1", L"clRed", L"120", L"4", false, std::nullopt, 200, 10},
      {L"", L"clRed", L"120", L"4", false, std::nullopt, 200, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "use=" << c.use << " color=" << c.color);
    TProjectItem record(L"App", L"1.0", L"{G}");
    record.FUseShadow = c.use;
    record.FShadowColor = c.color;
    record.FShadowAlpha = c.alpha;
    record.FShadowOffsetX = c.offsetX;
    ShadowLook look = ShadowLookOf(record);
    EXPECT_EQ(look.visible, c.visible);
    EXPECT_EQ(look.color, c.expectedColor);
    EXPECT_EQ(look.opacity, c.opacity);
    EXPECT_EQ(look.offsetX, c.offsetX_);
    // Offset Y and blur stay 10 and 5 whatever the record says.
    EXPECT_EQ(look.offsetY, 10);
    EXPECT_EQ(look.blur, 5);
  }
}

// Switches match in upper case only; a style file takes no names, and a stored style is trimmed
// and upper-cased ahead of the upper-cased project default.
TEST(MainFormDecisions, StyleChoiceFromArgumentsStoredFileAndProject) {
  using Args = std::vector<std::wstring>;
  struct Case {
    const char* name;
    Args args;
    std::wstring stored;
    std::wstring file;
    std::vector<std::wstring> names;
  } cases[] = {
      {"style file switch", {L"--STYLE-FILE", L"C:\\s.txt"}, L"Stored", L"C:\\s.txt", {}},
      {"style switch", {L"--STYLE", L"Amber Light"}, L"Stored", L"", {L"Amber Light"}},
      // An empty style after the switch applies no style at all.
      {"empty style switch", {L"--STYLE", L""}, L"Stored", L"", {}},
      {"lower-case switch is no switch", {L"--style", L"Amber"}, L"", L"", {L"CHARCOAL DARK SLATE"}},
      {"stored style first", {}, L"  Amber Light \r\n", L"", {L"AMBER LIGHT", L"CHARCOAL DARK SLATE"}},
      {"blank stored style", {}, L" \r\n", L"", {L"CHARCOAL DARK SLATE"}},
      {"switch without its value", {L"--STYLE"}, L"", L"", {L"CHARCOAL DARK SLATE"}},
  };
  // A lone "--STYLE" with no value counts as no switch, so only the default is named.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StyleChoice choice = StyleChoiceOf(c.args, c.stored, L"Charcoal Dark Slate");
    EXPECT_EQ(choice.file, c.file);
    EXPECT_EQ(choice.names, c.names);
  }
}

// "--URL" is read as the fourth argument after a style switch pair; an empty or missing value, or
// a lower-case switch, falls back to the home page.
TEST(MainFormDecisions, StartAddress) {
  using Args = std::vector<std::wstring>;
  struct Case {
    const char* name;
    Args args;
    std::wstring home;
    std::wstring expected;
  } cases[] = {
      {"restart with address", {L"--STYLE", L"X", L"--URL", L"file:///b.html"}, L"a.html", L"file:///b.html"},
      {"style file restart", {L"--STYLE-FILE", L"f", L"--URL", L"https://x.example/"}, L"a.html",
       L"https://x.example/"},
      {"empty address", {L"--STYLE", L"X", L"--URL", L""}, L"a.html", L"file:///a.html"},
      {"missing fourth argument", {L"--STYLE", L"X", L"--URL"}, L"a.html", L"file:///a.html"},
      {"lower-case switch", {L"--style", L"X", L"--URL", L"file:///b.html"}, L"a.html", L"file:///a.html"},
      {"web home page", {}, L"https://www.example.com/app", L"https://www.example.com/app"},
      {"home page in a folder", {}, L"pages\\start.html", L"file:///start.html"},
      {"home page with slashes", {}, L"pages/start.html", L"file:///start.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TProjectItem record(L"App", L"1.0", L"{G}");
    record.FHomePage = c.home;
    EXPECT_EQ(StartAddressOf(c.args, record), c.expected);
  }
}

// Switches join with single spaces in a fixed order, autoplay, web security, then the project's
// own arguments; none gives an empty string.
TEST(MainFormDecisions, BrowserSwitchesJoinedInOrder) {
  TProjectItem record(L"App", L"1.0", L"{G}");
  EXPECT_EQ(BrowserSwitchesOf(record), L"");
  record.FAutoPlay = L"TRUE";
  record.FDisableWebSecurity = L"true";
  record.FBrowserArgs = L"--lang=de";
  EXPECT_EQ(BrowserSwitchesOf(record),
            L"--autoplay-policy=no-user-gesture-required --disable-web-security --lang=de");
  // "yes" is not "true", so autoplay drops out while the rest keep their order.
  record.FAutoPlay = L"yes";
  EXPECT_EQ(BrowserSwitchesOf(record), L"--disable-web-security --lang=de");
}

// The temporary work folder is deleted with its contents at closing: only a
// GUID that is one plain folder name may name it.
TEST(MainFormDecisions, OnlyAPlainFolderNameGetsATemporaryWorkFolder) {
  struct Case {
    const wchar_t* name;
    bool plain;
  } cases[] = {
      {L"{6D1C2E4A-8B57-4F0E-9A3C-2B7D5E1F0A94}", true},
      {L"app", true},
      {L"", false},
      {L".", false},
      {L"..", false},
      {L"..\\x", false},
      {L"a/b", false},
      {L"a\\b", false},
      {L"C:", false},
      {L"a*b", false},
      {L"name.", false},
      {L"name ", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "name=\"" << c.name << "\"");
    EXPECT_EQ(IsPlainFolderName(c.name), c.plain);
  }
}

}  // namespace
}  // namespace qh
