/*
 * Checks the shell's page rules as plain functions, mostly through case tables run under
 * SCOPED_TRACE so that a failing row names its input. The rules covered are the popup action a
 * setting string picks, whether an address opens in place under a PageTrust built over a
 * ContentStore, the caption and context-menu choices, help and close decisions, and the escaping
 * of restart lines and script statements. Restart lines are checked by parsing them back with
 * CommandLineToArgvW through Split, so each value must come back as exactly one argument, not as
 * some fixed text.
 */
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/content_store.h"
#include "shell/rules/close_rules.h"
#include "shell/rules/page_policies.h"
#include "shell/rules/restart_command_line.h"
#include "shell/rules/window_statements.h"

namespace qh {
namespace {

TEST(NewWindowTest, PopupActionPicksTheRowInExactCase) {
  // The setting is matched as exact text: the rows for "5 ", " 1" and the empty string all expect
  // DefaultBrowser, so no trimming happens before the lookup.
  const std::pair<const wchar_t*, NewWindowAction> cases[] = {
      {L"1", NewWindowAction::Block},           {L"2", NewWindowAction::NavigateHere},
      {L"3", NewWindowAction::NewBrowserWindow}, {L"4", NewWindowAction::DefaultBrowser},
      {L"5", NewWindowAction::PopupWindow},      {L"5 ", NewWindowAction::DefaultBrowser},
      {L"", NewWindowAction::DefaultBrowser},    {L" 1", NewWindowAction::DefaultBrowser},
  };
  for (const auto& [text, action] : cases) {
    SCOPED_TRACE(testing::Message() << "\"" << text << "\"");
    EXPECT_EQ(NewWindowActionFor(text), action);
  }
}

// Any frame can ask for a window; "open here" follows it only to the web and
// to the application's own pages.
TEST(NewWindowTest, OpenHereFollowsOnlyWebAddressesAndOwnPages) {
  ContentStore store;
  store.Store(L"index.html", "<p>home</p>");
  const PageTrust local(&store, L"index.html");
  // This trust's home is an ftp address; the last row shows that an ftp address opens here under
  // this trust, while the same kind of address is refused under the local one.
  const PageTrust ftpHome(&store, L"ftp://files.example/start.html");
  const struct {
    const PageTrust* trust;
    const wchar_t* address;
    bool opens;
  } cases[] = {
      {&local, L"https://site.example/a", true},
      {&local, L"HTTP://Site.Example:8080/b?c#d", true},
      {&local, L"file:///index.html", true},
      {&local, L"file:///index.html#part", true},
      {&local, L"file:///C:/Users/x/other.html", false},
      {&local, L"file:///missing.html", false},
      {&local, L"data:text/html,<script>x()</script>", false},
      {&local, L"javascript:alert(1)", false},
      {&local, L"about:blank", false},
      {&local, L"blob:file:///index.html", false},
      {&local, L"ftp://files.example/start.html", false},
      {&local, L"https://", false},
      {&local, L"", false},
      {&ftpHome, L"ftp://files.example/other.html", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "\"" << c.address << "\"");
    EXPECT_EQ(OpensHere(c.address, *c.trust), c.opens);
  }
}

TEST(CaptionTest, TitleTypeChoosesThePageTitleOrTheWindowTitle) {
  // "1" gives the page title alone and "2" joins both as "App : Page"; "0", empty and "1 " all
  // fall back to the window title.
  EXPECT_EQ(CaptionFor(L"1", L"App", L"Page"), L"Page");
  EXPECT_EQ(CaptionFor(L"2", L"App", L"Page"), L"App : Page");
  EXPECT_EQ(CaptionFor(L"0", L"App", L"Page"), L"App");
  EXPECT_EQ(CaptionFor(L"", L"App", L"Page"), L"App");
  EXPECT_EQ(CaptionFor(L"1 ", L"App", L"Page"), L"App");
}

TEST(ContextMenuTest, EditableFieldsKeepTheEngineMenuWithoutInspect) {
  struct Case {
    bool editable;
    const wchar_t* setting;
    ContextMenuChoice choice;
  };
  // An editable field gets the engine menu without Inspect whatever the setting; for other targets
  // an empty setting acts like "2".
  const Case cases[] = {
      {true, L"0", ContextMenuChoice::EngineMenuWithoutInspect},
      {true, L"1", ContextMenuChoice::EngineMenuWithoutInspect},
      {false, L"0", ContextMenuChoice::None},
      {false, L"1", ContextMenuChoice::BrowseMenu},
      {false, L"2", ContextMenuChoice::EngineMenu},
      {false, L"", ContextMenuChoice::EngineMenu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.editable << " \"" << c.setting << "\"");
    EXPECT_EQ(ContextMenuChoiceFor(c.editable, c.setting), c.choice);
  }
  // "Inspect" matches but "INSPECT" does not, so the item test is case-sensitive.
  EXPECT_TRUE(IsInspectMenuItem(L"inspectElement"));
  EXPECT_TRUE(IsInspectMenuItem(L"Inspect"));
  EXPECT_FALSE(IsInspectMenuItem(L"INSPECT"));
  EXPECT_FALSE(IsInspectMenuItem(L"copy"));
}

TEST(HelpTest, WebsiteOpensByPopupAction) {
  // An empty website gives None even with action 2, action 1 also gives None, and action 5 falls
  // back to the default browser.
  EXPECT_EQ(HelpActionFor(L"", 2), HelpAction::None);
  EXPECT_EQ(HelpActionFor(L"https://example.org/help", 1), HelpAction::None);
  EXPECT_EQ(HelpActionFor(L"https://example.org/help", 2), HelpAction::NavigateHere);
  EXPECT_EQ(HelpActionFor(L"https://example.org/help", 3), HelpAction::NewBrowserWindow);
  EXPECT_EQ(HelpActionFor(L"https://example.org/help", 4), HelpAction::DefaultBrowser);
  EXPECT_EQ(HelpActionFor(L"https://example.org/help", 5), HelpAction::DefaultBrowser);
}

TEST(CloseRulesTest, CloseAsksOnlyWithTrayOrMinimizeToTray) {
  struct Case {
    bool reallyClose, trayIcon, minimizeToTray;
    CloseQueryAnswer answer;
  };
  // Ask comes only when the close is not forced and the tray icon or minimize-to-tray is on; a
  // forced close always closes.
  const Case cases[] = {
      {false, false, false, CloseQueryAnswer::Close}, {false, true, false, CloseQueryAnswer::Ask},
      {false, false, true, CloseQueryAnswer::Ask},    {false, true, true, CloseQueryAnswer::Ask},
      {true, true, true, CloseQueryAnswer::Close},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.reallyClose << c.trayIcon << c.minimizeToTray);
    EXPECT_EQ(CloseQueryAnswerFor(c.reallyClose, c.trayIcon, c.minimizeToTray), c.answer);
  }
}

TEST(CloseRulesTest, UserDataDeletionWinsAndARestartLeavesEverything) {
  // With the first argument set, user data deletion replaces cache clearing; with the last
  // argument set, none of the three cleanups happens.
  CloseCleanup both = CloseCleanupFor(true, true, false);
  EXPECT_TRUE(both.deleteTempWork && both.deleteUserData);
  EXPECT_FALSE(both.clearCache);
  CloseCleanup cache = CloseCleanupFor(false, true, false);
  EXPECT_TRUE(cache.deleteTempWork && cache.clearCache);
  EXPECT_FALSE(cache.deleteUserData);
  CloseCleanup restart = CloseCleanupFor(true, true, true);
  EXPECT_FALSE(restart.deleteTempWork || restart.deleteUserData || restart.clearCache);
}

std::vector<std::wstring> Split(const std::wstring& commandLine) {
  int count = 0;
  // A dummy program name goes first because CommandLineToArgvW parses the first token with its own
  // rules; args + 1 then drops it. LocalFree releases the array that the call allocated.
  LPWSTR* args = CommandLineToArgvW((L"quillhaven.exe " + commandLine).c_str(), &count);
  std::vector<std::wstring> split(args + 1, args + count);
  LocalFree(args);
  return split;
}

TEST(RestartLineTest, OrdinaryValuesAreSimplyQuoted) {
  // The style name comes back upper-cased, "Charcoal Dark" as "CHARCOAL DARK", while paths and
  // addresses keep their case.
  EXPECT_EQ(StyleNameRestartLine(L"Charcoal Dark", L"file:///index.html"),
            L"--STYLE \"CHARCOAL DARK\" --URL \"file:///index.html\"");
  EXPECT_EQ(StyleFileRestartLine(L"C:\\styles\\dark.qhstyle", L"https://example.org/"),
            L"--STYLE-FILE \"C:\\styles\\dark.qhstyle\" --URL \"https://example.org/\"");
}

TEST(RestartLineTest, EveryValueSplitsBackIntoItsOwnArgument) {
  // The rows cover spaces, trailing backslashes, embedded quotes and empty values, each of which
  // must survive quoting as its own argument.
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"C:\\My Styles\\a b.qhstyle", L"file:///index.html?q=a b"},
      {L"C:\\styles\\", L"https://example.org/a\"b"},
      {L"C:\\x\\\"y\\\\", L""},
      {L"", L"\\\\server\\share\\"},
  };
  for (const auto& [path, address] : cases) {
    SCOPED_TRACE(testing::Message() << path << " | " << address);
    EXPECT_EQ(Split(StyleFileRestartLine(path, address)),
              (std::vector<std::wstring>{L"--STYLE-FILE", path, L"--URL", address}));
  }
  // Even after upper-casing, the quote and the trailing backslash in the name still come back
  // intact in one argument.
  EXPECT_EQ(Split(StyleNameRestartLine(L"a \"b\\", L"x")),
            (std::vector<std::wstring>{L"--STYLE", L"A \"B\\", L"--URL", L"x"}));
}

TEST(WindowStatementTest, NamesAndPathsStayInsideTheirLiterals) {
  struct Case {
    std::wstring text;
    std::wstring literal;
  };
  const Case cases[] = {
      {L"C:\\Files\\a.txt", L"\"C:\\\\Files\\\\a.txt\""},
      {L"C:\\a\"b", L"\"C:\\\\a\\\"b\""},
      {L"C:\\a\\\"b", L"\"C:\\\\a\\\\\\\"b\""},
      {L"two\r\nlines", L"\"two\\r\\nlines\""},
      {std::wstring(L"nul\0x", 5), L"\"nul\\u0000x\""},
      {L"", L"\"\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.literal);
    EXPECT_EQ(OpenFileByPathStatement(c.text), L"openFileByPath(" + c.literal + L");");
    EXPECT_EQ(NotificationClickStatement(c.text),
              L"if (web && web.events && web.events.onNotificationClick) web.events.onNotificationClick(" +
                  c.literal + L");");
  }
  // The hotkey number goes into the call as a bare number, with no quoting.
  EXPECT_EQ(HotkeyStatement(7),
            L"if (web && web.events && typeof web.events.onHotkey === \"function\") web.events.onHotkey(7);");
}

}  // namespace
}  // namespace qh
