// The packaged program on the stand-in engine: the page's policies (pop-up
// windows among them) as the engine's record shows them, a second instance's
// file, and what closing from the window menu leaves for the next start.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <optional>
#include <tuple>
#include <string_view>

#include "common/json.h"
#include "common/text.h"
#include "shell/services/run_at_startup.h"
#include "shell/rules/user_settings.h"
#include "startup/project_ids.h"
#include "startup/user_registry.h"
#include "support/app_user_state.h"
#include "support/child_process.h"
#include "support/exclusive_resource.h"
#include "support/fake_runtime.h"
#include "support/keyboard.h"
#include "support/packaged_app.h"
#include "support/pump.h"
#include "support/scratch.h"
#include "support/standin_run.h"
#include "ui/tray_icon.h"

namespace qh {
namespace {

using namespace std::chrono_literals;
using test::RecordMember;

struct PackageOptions {
  std::string ui = R"({"useTrayIcon":"false"})";
  std::string userData = "false";  // delete the user data folder on close
  std::string popupAction = "1";
  // More members of the "window" and "advanced" sections, each followed by a
  // comma: a key missing from a present section reads empty, not as its default.
  std::string window;
  std::string advanced;
  std::string browser;  // likewise for the "browser" section
};

class MainWindowProgramTest : public testing::Test {
protected:
  std::filesystem::path Package(const PackageOptions& options = {}) {
    std::string json = test::ProjectJson(
        "Window test", guid_,
        R"("titleType":"2","window":{)" + options.window + R"("title":"Quill"},"ui":)" + options.ui +
            R"(,"browser":{)" + options.browser +
            R"("contextmenu":"0","javascript3":"window.afterBody = 1;","delUserDataFolder":")" + options.userData +
            R"("},"advanced":{)" + options.advanced + R"("popupAction":")" + options.popupAction +
            R"(","minToTrayOnClose":"false","startupBehavior":"3"},"compiler":{"oneInstance":"True"},)");
    test::TestApplication app{
        json, {{L"index.html", "<title>Home</title><p>home</p>"}, {L"popup.html", kPopupPage}}, {}};
    return test::PackTestApplication(folder_.path() / L"package", L"window test.exe", app);
  }

  std::vector<std::pair<std::wstring, std::wstring>> Environment() const {
    return test::StandinProgramEnvironment(folder_.path());
  }

  std::vector<json::Value> Lines(std::string_view event) const {
    return test::RecordLines(folder_.path() / L"record.jsonl", event);
  }

  // The record's lines of one event about one web view.
  std::vector<json::Value> LinesOf(std::string_view event, int webView) const {
    return test::RecordLinesOf(folder_.path() / L"record.jsonl", event, webView);
  }

  std::wstring ReadLog() const { return test::ProgramLog(folder_.path()); }

  // The program with the page's menu bar, "&Go" (id 5) and "&Stay" (id 6),
  // started into `child`, and its window once the bar is there; each step that
  // fails says so, with the program's log.
  void StartWithTheMenuBar(std::optional<test::ChildProcess>& child, HWND& window) {
    auto program = Package();
    ASSERT_TRUE(std::filesystem::exists(program)) << "no package at " << program.string();
    test::WritePageScript(folder_.path(), R"page([{"match": "index.html", "steps": [
    {"post": "{\"type\":\"web.appMenu.createMenu\",\"callbackId\":\"m\",\"items\":\"[{\\\"id\\\":5,\\\"caption\\\":\\\"&Go\\\"},{\\\"id\\\":6,\\\"caption\\\":\\\"&Stay\\\"}]\"}"}
  ]}])page");
    child.emplace(program, std::vector<std::wstring>{}, Environment());
    ASSERT_TRUE(child->started()) << "the program did not start: error " << GetLastError();
    ASSERT_TRUE(test::PumpUntil([&] { return Ran(L"window.m(true"); }, 30s))
        << "the page's menu bar did not come; the program "
        << (child->Running() ? "runs" : "has ended") << "\nprogram log:\n" << WideToUtf8(ReadLog());
    window = test::MainWindowOf(program);
    ASSERT_NE(window, nullptr) << "program log:\n" << WideToUtf8(ReadLog());
  }

  static constexpr const char* kPopupPage = "<title>Popped</title><p>pop-up</p>";

  // A top-level window of that class belonging to the process (only a shown one
  // when asked), or none.
  static HWND WindowOf(DWORD process, const wchar_t* windowClass, bool shownOnly = false) {
    const std::vector<HWND> found =
        test::TopWindowsOf(process, windowClass, shownOnly ? test::Shown::Only : test::Shown::Any);
    return found.empty() ? nullptr : found.front();
  }

  // The system's pop-up menus are windows of this class.
  static constexpr const wchar_t* kMenuWindowClass = L"#32768";

  std::vector<std::wstring> Scripts() const { return test::RecordScripts(folder_.path() / L"record.jsonl"); }
  bool Ran(std::wstring_view fragment) const { return test::ScriptsHolding(Scripts(), fragment) > 0; }

  test::FakeRuntime runtime_;
  test::ScratchFolder folder_;
  std::wstring guid_ = NewGuidString();
  test::ScopedAppUserState userState_{guid_};
};

TEST_F(MainWindowProgramTest, FollowsThePagePoliciesTakesAHandOverAndLeavesItsSettings) {
  auto program = Package();
  test::WritePageScript(folder_.path(), R"page([{"match": "index.html", "steps": [
    {"raise": "DocumentTitleChanged", "args": {"title": "Page"}},
    {"raise": "NewWindowRequested", "args": {"uri": "https://example.org/popup"}},
    {"raise": "ContextMenuRequested", "args": {"x": 1, "y": 1, "items": ["copy", "inspectElement"]}},
    {"raise": "PermissionRequested", "args": {"kind": 1}},
    {"raise": "AcceleratorKeyPressed", "args": {"kind": 0, "virtualKey": 73, "modifiers": "ctrl+shift"}}
  ]}])page");
  test::ChildProcess first(program, {}, Environment());
  ASSERT_TRUE(first.started());
  ASSERT_TRUE(test::PumpUntil([&] { return !Lines("acceleratorKey").empty(); }, 30s));

  // A second instance hands its file over and ends.
  test::ChildProcess second(program, {L"C:\\Data\\a \"b\".txt"}, Environment());
  EXPECT_EQ(second.WaitForExit(30s), std::optional<unsigned long>(0));
  auto handedOver = [&] { return test::HasScript(Scripts(), L"openFileByPath(\"C:\\\\Data\\\\a \\\"b\\\".txt\");"); };
  EXPECT_TRUE(test::PumpUntil(handedOver, 10s));

  HWND window = test::MainWindowOf(program);
  ASSERT_NE(window, nullptr);
  wchar_t caption[64] = {};
  GetWindowTextW(window, caption, 64);
  EXPECT_STREQ(caption, L"Quill : Page");
  PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(first.WaitForExit(30s), std::optional<unsigned long>(0));

  std::vector<json::Value> newWindows = Lines("newWindow");
  ASSERT_EQ(newWindows.size(), 1u);
  EXPECT_EQ(RecordMember(newWindows[0], "outcome"), L"handled");
  std::vector<json::Value> menus = Lines("contextMenu");
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(RecordMember(menus[0], "handled"), L"true");
  std::vector<json::Value> permissions = Lines("permission");
  ASSERT_EQ(permissions.size(), 1u);
  EXPECT_EQ(RecordMember(permissions[0], "state"), L"1");
  EXPECT_EQ(RecordMember(Lines("acceleratorKey")[0], "handled"), L"true");
  EXPECT_TRUE(
      test::HasScript(Scripts(), L"window.afterBody = 1;\r\n// Code injected before virtual </body> tag\r\n"));

  std::wstring settings = userState_.settingsKey() + L"\\Settings";
  EXPECT_EQ(RegReadString(settings, L"popPos", L""), L"epTop");
  EXPECT_TRUE(RegReadBool(settings, L"AutoRunAtStartup", false));
  EXPECT_TRUE(RegReadOptionalInteger(settings + L"\\FormPosition", L"Width").has_value());
  EXPECT_EQ(RegReadString(kRunKeyPath, guid_, L""), L"\"" + program.wstring() + L"\"");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::temp_directory_path() / guid_));
  std::wstring log = ReadLog();
  EXPECT_EQ(log.find(L"MESSAGEBOX"), std::wstring::npos) << WideToUtf8(log);
}

TEST_F(MainWindowProgramTest, AWindowStartedInTheTrayComesUpForASecondInstance) {
  auto program = Package({.ui = R"({"useTrayIcon":"true"})"});
  RegWriteBool(userState_.settingsKey() + L"\\Settings", L"StartMin", true);
  test::WritePageScript(folder_.path(), "[]");
  test::ChildProcess first(program, {}, Environment());
  ASSERT_TRUE(first.started());
  HWND window = nullptr;
  ASSERT_TRUE(test::PumpUntil([&] { return (window = test::MainWindowOf(program)) != nullptr; }, 30s));
  // Its start-up is over (a window to show is shown before the program waits
  // for input), and the window stays in the tray.
  ASSERT_TRUE(first.WaitForInputIdle(60s));
  EXPECT_FALSE(IsWindowVisible(window));

  test::ChildProcess second(program, {}, Environment());
  EXPECT_EQ(second.WaitForExit(30s), std::optional<unsigned long>(0));
  EXPECT_TRUE(test::PumpUntil([&] { return IsWindowVisible(window) != FALSE; }, 10s));
  PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(first.WaitForExit(30s), std::optional<unsigned long>(0));
}

// The page asks for a new window under each pop-up action. A pop-up window of
// our own (action "5") is a second browser served from the store only, never
// from the disk beside the program, and it goes when its page asks to close
// while the main window stays. The other actions open nothing in the program.
TEST_F(MainWindowProgramTest, NewWindowsFollowThePopupAction) {
  struct Case {
    const char* popupAction;
    const char* uri;
    bool popupWindow;
    bool navigatesHere;  // the main window goes to the address
    bool launched;       // the address goes to the user's browser
  };
  const Case cases[] = {
      {"5", "file:///popup.html", true, false, false},
      {"2", "file:///popup.html", false, true, false},
      {"3", "https://example.org/popup", false, false, true},
      {"4", "https://example.org/popup", false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.popupAction);
    std::filesystem::remove(folder_.path() / L"record.jsonl");
    std::filesystem::remove(folder_.path() / L"program.log");
    // Web view 0 is the main window's; a pop-up's browser is the next.
    test::WritePageScript(folder_.path(), R"page([
      {"match": "index.html", "webView": 0, "steps": [
        {"raise": "NewWindowRequested", "args": {"uri": ")page" +
                                          std::string(c.uri) + R"page(", "width": 400, "height": 300}}
      ]},
      {"match": "popup.html", "webView": 1, "steps": [
        {"raise": "WebResourceRequested", "args": {"uri": "file:///beside.html"}},
        {"raise": "WindowCloseRequested", "args": {}}
      ]}
    ])page");
    auto program = Package({.popupAction = c.popupAction});
    std::ofstream(program.parent_path() / L"beside.html", std::ios::binary) << "<p>on disk</p>";
    test::ChildProcess child(program, {}, Environment());
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(test::PumpUntil([&] { return !Lines("newWindow").empty(); }, 30s));
    if (c.popupWindow) {
      // Closed on its page's request, the main window still up.
      EXPECT_TRUE(test::PumpUntil([&] { return !LinesOf("close", 1).empty(); }, 30s));
      EXPECT_TRUE(child.Running());
      EXPECT_TRUE(LinesOf("close", 0).empty());
    } else if (c.navigatesHere) {
      EXPECT_TRUE(test::PumpUntil([&] { return LinesOf("navigationCompleted", 0).size() == 2; }, 30s));
    }
    HWND window = test::MainWindowOf(program);
    ASSERT_NE(window, nullptr);
    PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(child.WaitForExit(30s), std::optional<unsigned long>(0));

    std::vector<json::Value> outcomes = LinesOf("newWindow", 0);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(RecordMember(outcomes[0], "outcome"), c.popupWindow ? L"newWindow" : L"handled");
    EXPECT_EQ(LinesOf("controller", 1).size(), c.popupWindow ? 1u : 0u);
    if (c.popupWindow) {
      std::vector<json::Value> navigations = LinesOf("navigate", 1);
      ASSERT_EQ(navigations.size(), 1u);
      EXPECT_EQ(RecordMember(navigations[0], "uri"), L"file:///popup.html");
      std::vector<std::wstring> resources;
      for (const json::Value& line : LinesOf("resource", 1))
        resources.push_back(RecordMember(line, "uri") + L" " + RecordMember(line, "status"));
      EXPECT_EQ(resources, (std::vector<std::wstring>{L"file:///popup.html 200", L"file:///beside.html 404"}));
      if (!resources.empty())
        EXPECT_EQ(RecordMember(LinesOf("resource", 1)[0], "length"), std::to_wstring(std::string_view(kPopupPage).size()));
      // The pop-up carries no bridge.
      EXPECT_TRUE(LinesOf("documentScript", 1).empty());
      EXPECT_NE(ReadLog().find(L"Child form using WindowFeatures size: 400x300"), std::wstring::npos);
    }
    std::vector<std::wstring> mainNavigations;
    for (const json::Value& line : LinesOf("navigate", 0)) mainNavigations.push_back(RecordMember(line, "uri"));
    EXPECT_EQ(mainNavigations.size(), c.navigatesHere ? 2u : 1u);
    if (c.navigatesHere && mainNavigations.size() == 2) EXPECT_EQ(mainNavigations[1], Utf8ToWide(c.uri));
    std::wstring log = ReadLog();
    size_t launch = log.find(L"LAUNCH:");
    EXPECT_EQ(launch != std::wstring::npos, c.launched) << WideToUtf8(log);
    if (launch != std::wstring::npos) {
      std::wstring line = log.substr(launch, log.find(L'\n', launch) - launch);
      EXPECT_NE(line.find(Utf8ToWide(c.uri)), std::wstring::npos) << WideToUtf8(line);
    }
  }
}

// The page closes the window and the user data go with it: the browser is
// taken down outside the page's message.
// Where the user left the window is where the next start opens it.
TEST_F(MainWindowProgramTest, TheNextStartOpensWhereTheWindowWasLeft) {
  auto program =
      Package({.window = R"("resizable":"True",)", .advanced = R"("saveUserWinPos":"True","centerWin":"False",)"});
  test::WritePageScript(folder_.path(), "[]");
  auto runUntilShown = [&](auto&& whileShown) {
    test::ChildProcess child(program, {}, Environment());
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(test::PumpUntil([&] { return !Lines("navigationCompleted").empty(); }, 30s));
    HWND window = test::MainWindowOf(program);
    ASSERT_NE(window, nullptr);
    whileShown(window);
    PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(child.WaitForExit(30s), std::optional<unsigned long>(0));
    std::filesystem::remove(folder_.path() / L"record.jsonl");
  };
  const RECT left{60, 70, 60 + 720, 70 + 480};
  runUntilShown([&](HWND window) {
    SetWindowPos(window, nullptr, left.left, left.top, left.right - left.left, left.bottom - left.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  });
  runUntilShown([&](HWND window) {
    RECT shown{};
    GetWindowRect(window, &shown);
    EXPECT_EQ(std::make_tuple(shown.left, shown.top, shown.right, shown.bottom),
              std::make_tuple(left.left, left.top, left.right, left.bottom));
  });
}

TEST_F(MainWindowProgramTest, ThePagesCloseDeletesTheUserData) {
  auto program = Package({.userData = "true"});
  test::WritePageScript(folder_.path(), R"page([{"match": "index.html", "steps": [{"post": "web.app.close"}]}])page");
  test::ChildProcess child(program, {}, Environment());
  ASSERT_TRUE(child.started());
  EXPECT_EQ(child.WaitForExit(30s), std::optional<unsigned long>(0));
  std::vector<json::Value> environment = Lines("environment");
  ASSERT_EQ(environment.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(RecordMember(environment[0], "userDataFolder")));
}

// The tray's menu opened and walked with the keyboard from outside, as a user
// does: the edge chosen under "Popout Position" is the one the program keeps.
TEST_F(MainWindowProgramTest, TheTrayMenuChoosesThePopoutEdge) {
  auto program = Package({.ui = R"({"useTrayIcon":"true"})"});
  test::WritePageScript(folder_.path(), "[]");
  test::ChildProcess child(program, {}, Environment());
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(test::PumpUntil([&] { return !Lines("navigationCompleted").empty(); }, 30s));
  HWND window = test::MainWindowOf(program);
  ASSERT_NE(window, nullptr);
  const DWORD process = test::ProcessOf(window);
  HWND tray = WindowOf(process, ui::TrayIcon::kWindowClass);
  ASSERT_NE(tray, nullptr);

  PostMessageW(tray, ui::TrayIcon::kCallbackMessage, ui::TrayIcon::kIconId, WM_RBUTTONUP);
  HWND menu = nullptr;
  ASSERT_TRUE(test::PumpUntil([&] { return (menu = WindowOf(process, kMenuWindowClass, true)) != nullptr; }, 10s));
  // Down past "Show Window" and "Use Popout" to "Popout Position", into its
  // sub-menu at "Left", down to "Bottom", chosen.
  for (WPARAM key : {VK_DOWN, VK_DOWN, VK_DOWN, VK_RIGHT, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN})
    PostMessageW(menu, WM_KEYDOWN, key, 1);
  EXPECT_TRUE(test::PumpUntil([&] { return WindowOf(process, kMenuWindowClass, true) == nullptr; }, 10s));

  PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(child.WaitForExit(30s), std::optional<unsigned long>(0));
  EXPECT_EQ(RegReadString(userState_.settingsKey() + L"\\Settings", L"popPos", L""), L"epBottom");
}

// The keyboard's ways into the menus, pressed from outside: Alt alone and
// Enter runs the first item of the page's menu bar, Alt with an item's letter
// runs that item, and Alt+Space opens the window menu.
TEST_F(MainWindowProgramTest, TheKeyboardReachesThePagesMenuBarAndTheWindowMenu) {
  std::optional<test::ChildProcess> child;
  HWND window = nullptr;
  ASSERT_NO_FATAL_FAILURE(StartWithTheMenuBar(child, window));
  const DWORD process = test::ProcessOf(window);
  // Held for the presses alone, not the program's start and end, so that
  // the others' wait for it outlasts the presses' worst case by far.
  std::optional<test::ExclusiveKeyboard> keyboard(std::in_place);

  // The keys go to the window in front: what went astray into another
  // program's window is undone there (its menu loop ended), and here with Esc.
  // Each press is made once, and again only when another program's window took
  // the front from this one: a press that the window lost, or that works only
  // now and then, fails the test.
  auto press = [&](const char* what, const std::vector<WORD>& first, const std::vector<WORD>& then,
                   const std::function<bool()>& happened) {
    const test::InFrontOutcome outcome = test::ActInFront(
        window, what,
        [&] {
          for (const std::vector<WORD>* keys : {&first, &then}) {
            if (keys->size() == 1) test::PressKeys({(*keys)[0]});
            else if (keys->size() == 2) test::PressKeys({(*keys)[0], (*keys)[1]});
            test::PumpFor(200ms);
          }
        },
        happened, 10s,
        [&] {
          test::EndStrayMenuLoops(process);
          test::BringToFront(window);
          test::PressKeys({VK_ESCAPE});
          test::PressKeys({VK_ESCAPE});
        });
    test::EndStrayMenuLoops(process);
    return outcome;
  };
  auto clicked = [&](int id) {
    return [this, id] { return Ran(L"onAppMenuItemClick(" + std::to_wstring(id) + L")"); };
  };
  auto clicks = [&](int id) {
    return test::ScriptsHolding(Scripts(), L"onAppMenuItemClick(" + std::to_wstring(id) + L")");
  };
  const test::InFrontOutcome first = press("Alt, then Enter", {VK_MENU}, {VK_RETURN}, clicked(5));
  EXPECT_TRUE(first.done);
  const test::InFrontOutcome second = press("Alt+S", {VK_MENU, 'S'}, {}, clicked(6));
  EXPECT_TRUE(second.done);
  EXPECT_TRUE(press("Alt+Space", {VK_MENU, VK_SPACE}, {},
                    [&] { return WindowOf(process, kMenuWindowClass, true) != nullptr; })
                  .done);
  // Esc twice closes the menu and leaves the menu bar.
  EXPECT_TRUE(press("Esc, Esc", {VK_ESCAPE}, {VK_ESCAPE},
                    [&] { return WindowOf(process, kMenuWindowClass, true) == nullptr; })
                  .done);
  keyboard.reset();

  PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(child->WaitForExit(30s), std::optional<unsigned long>(0)) << "program log:\n" << WideToUtf8(ReadLog());
  // A press chose its item once: the page heard it no more often than the
  // press was made.
  EXPECT_LE(clicks(5), static_cast<size_t>(first.acts));
  EXPECT_LE(clicks(6), static_cast<size_t>(second.acts));
}

// Alt alone makes the menu bar active, in a menu loop of its own; a close
// posted meanwhile (the taskbar's) ends the program all the same.
TEST_F(MainWindowProgramTest, AClosePostedWhileTheMenuBarIsActiveEndsTheProgram) {
  test::ExclusiveKeyboard keyboard;
  std::optional<test::ChildProcess> child;
  HWND window = nullptr;
  ASSERT_NO_FATAL_FAILURE(StartWithTheMenuBar(child, window));
  const DWORD thread = GetWindowThreadProcessId(window, nullptr);
  auto inMenu = [&] {
    GUITHREADINFO info{sizeof(info)};
    return GetGUIThreadInfo(thread, &info) && (info.flags & GUI_INMENUMODE);
  };
  // An Alt that reached another program's window in front is undone there.
  const DWORD process = test::ProcessOf(window);
  bool entered = false;
  for (int tries = 0; tries < 10 && !entered; ++tries) {
    test::BringToFront(window);
    test::PumpFor(300ms);
    test::PressKeys({VK_MENU});
    entered = test::PumpUntil(inMenu, 3s);
    test::EndStrayMenuLoops(process);
  }
  ASSERT_TRUE(entered) << "the window's menu bar never became active";
  // Looked at as the close is posted: a menu that had ended by then would let
  // the close pass without the guard it is here to test.
  ASSERT_TRUE(inMenu()) << "the menu bar was no longer active when the close was posted";
  PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(child->WaitForExit(30s), std::optional<unsigned long>(0))
      << "window alive: " << IsWindow(window) << ", shown: " << IsWindowVisible(window)
      << "\nprogram log:\n" << WideToUtf8(ReadLog());
  const std::wstring log = ReadLog();
  EXPECT_NE(log.find(L"Terminate: the program ends once the menu's loop has returned"), std::wstring::npos)
      << WideToUtf8(log);
}

// With the clear-cache switch the engine's clearing, which takes it a while,
// finishes before the program ends.
TEST_F(MainWindowProgramTest, TheCacheIsClearedBeforeTheProgramEnds) {
  auto program = Package({.browser = R"("clearCache":"true",)"});
  test::WritePageScript(folder_.path(), "[]");
  test::ChildProcess child(program, {}, Environment());
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(test::PumpUntil([&] { return !Lines("navigationCompleted").empty(); }, 30s));
  HWND window = test::MainWindowOf(program);
  ASSERT_NE(window, nullptr);
  PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(child.WaitForExit(30s), std::optional<unsigned long>(0));
  EXPECT_EQ(Lines("cacheCleared").size(), 1u);
}

// The browser process ends under the program: the user is told, and the
// program ends by itself, whether its close frees the browser or not.
TEST_F(MainWindowProgramTest, AGoneBrowserProcessIsToldAndTheProgramEnds) {
  for (const char* userData : {"false", "true"}) {
    SCOPED_TRACE(userData);
    std::filesystem::remove(folder_.path() / L"program.log");
    std::filesystem::remove(folder_.path() / L"record.jsonl");
    auto program = Package({.userData = userData});
    test::WritePageScript(folder_.path(), R"page([{"match": "index.html", "steps": [
      {"raise": "BrowserProcessExited", "args": {"kind": 1}}
    ]}])page");
    test::ChildProcess child(program, {}, Environment());
    ASSERT_TRUE(child.started());
    EXPECT_EQ(child.WaitForExit(30s), std::optional<unsigned long>(0));
    const std::wstring log = ReadLog();
    const size_t told = log.find(L"The browser engine has stopped unexpectedly. The application will close.");
    ASSERT_NE(told, std::wstring::npos) << WideToUtf8(log);
    EXPECT_EQ(log.find(L"The browser engine has stopped", told + 1), std::wstring::npos);
    EXPECT_NE(log.rfind(L"MESSAGEBOX:", told), std::wstring::npos);
  }
}

// A program restarted with another style holds the one-instance mutex: a
// later instance hands its file over to it.
TEST_F(MainWindowProgramTest, ARestartedProgramStillTakesTheHandOver) {
  auto program = Package();
  test::WritePageScript(folder_.path(), "[]");
  test::ChildProcess restarted(program, {L"--STYLE", L"HARBOUR MIST", L"--URL", L"file:///index.html"},
                               Environment());
  ASSERT_TRUE(restarted.started());
  HWND window = nullptr;
  ASSERT_TRUE(test::PumpUntil([&] { return (window = test::MainWindowOf(program)) != nullptr; }, 30s));
  test::ChildProcess second(program, {L"C:\\later.txt"}, Environment());
  EXPECT_EQ(second.WaitForExit(30s), std::optional<unsigned long>(0));
  EXPECT_TRUE(
      test::PumpUntil([&] { return test::HasScript(Scripts(), L"openFileByPath(\"C:\\\\later.txt\");"); }, 15s));
  PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(restarted.WaitForExit(30s), std::optional<unsigned long>(0));
}

}  // namespace
}  // namespace qh
