#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <thread>

#include "common/json.h"
#include "common/text.h"
#include "common/text_file.h"
#include "startup/project_ids.h"
#include "startup/user_registry.h"
#include "support/child_process.h"
#include "support/exclusive_resource.h"
#include "support/fake_runtime.h"
#include "support/packaged_app.h"
#include "support/scratch.h"
#include "support/standin_run.h"

namespace qh {
namespace {

using namespace std::chrono_literals;
using test::RecordMember;

// The real program, packaged with the packer, on the stand-in engine: what it
// did is read back from the engine's record; the page's steps come from the
// engine's page script.
class MainFormProgramTest : public testing::Test {
protected:
  struct PackageOptions {
    std::string browser;   // more members of the "browser" section
    std::string advanced;  // members of the "advanced" section
    std::vector<std::pair<std::wstring, std::string>> resources;
  };
  std::filesystem::path Package(const std::string& title, const PackageOptions& options = {}) {
    std::string json = R"({"project":{"appTitle":"Program test","guid":")" + WideToUtf8(guid_) +
                       R"(","contentHash":" k3y ","homePage":"index.html","window":{"title":)" + title +
                       R"(},"browser":{"javascript":"window.projectScript = 1;")" + options.browser +
                       R"(},"advanced":{)" + options.advanced + R"(},"requireInternet":false}})";
    test::TestApplication app{json,
                              {{L"index.html", "<title>Home</title><p>home</p>"}, {L"app.js", "let answer = 42;"}},
                              {L"*.js"}};
    app.resources = options.resources;
    return test::PackTestApplication(folder_.path() / L"package", L"program.exe", app);
  }

  ~MainFormProgramTest() override {
    RegDeleteTreeW(HKEY_CURRENT_USER, (L"Software\\Hollisford\\Brindlecart\\" + guid_).c_str());
  }

  // Runs the program until it ends by itself; its exit code.
  std::optional<unsigned long> Run(const std::filesystem::path& program, const std::string& pageScript,
                                   std::vector<std::pair<std::wstring, std::wstring>> environment = {}) {
    std::ofstream(folder_.path() / L"page.json", std::ios::binary) << pageScript;
    environment.insert(environment.end(), {
        {L"QH_LOG_FILE", (folder_.path() / L"program.log").wstring()},
        {L"QH_TEST_DIALOGS", L"1"},
        {L"LOCALAPPDATA", folder_.str()},
        {L"QUILLHAVEN_STANDIN_RECORD", (folder_.path() / L"record.jsonl").wstring()},
        {L"QUILLHAVEN_STANDIN_SCRIPT", (folder_.path() / L"page.json").wstring()},
    });
    test::ChildProcess child(program, {}, environment);
    EXPECT_TRUE(child.started());
    return child.WaitForExit(30s);
  }

  // The record's lines of one event.
  std::vector<json::Value> Lines(std::string_view event) const {
    return test::RecordLines(folder_.path() / L"record.jsonl", event);
  }

  // What the program wrote to its debug log.
  std::wstring ReadLog() const {
    std::ifstream log(folder_.path() / L"program.log", std::ios::binary);
    return Utf8ToWide(std::string(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>()));
  }

  // The program's log, as lines.
  std::vector<std::wstring> LogLines() const {
    std::vector<std::wstring> lines;
    ForEachLine(ReadTextFile(folder_.path() / L"program.log").value_or(std::wstring()),
                [&](std::wstring_view line) { lines.emplace_back(line); });
    return lines;
  }

  std::wstring guid_ = NewGuidString();
  test::FakeRuntime runtime_;
  test::ScratchFolder folder_;
};

TEST_F(MainFormProgramTest, StartsServesAnswersThePageAndClosesOnRequest) {
  auto program = Package(R"("Say \"hi\" \\ there")");
  // The page asks for its window's title and an enciphered script, fires the
  // close query, then closes the window.
  std::string page = R"page([{"match": "index.html", "steps": [
    {"raise": "WebResourceRequested", "args": {"uri": "file:///app.js"}},
    {"post": "{\"type\":\"web.window.getTitle\",\"callbackId\":\"cb1\"}"},
    {"waitScript": "window.cb1(", "timeoutMs": 10000},
    {"postJson": {"type": "web.window.getTitle", "callbackId": "cb2"}},
    {"post": "web.events.triggerCloseQuery"},
    {"waitScript": "onCloseQuery()", "timeoutMs": 10000},
    {"post": "web.app.close"}
  ]}])page";
  EXPECT_EQ(Run(program, page), std::optional<unsigned long>(0));

  std::vector<json::Value> environment = Lines("environment");
  ASSERT_EQ(environment.size(), 1u);
  EXPECT_TRUE(RecordMember(environment[0], "userDataFolder").ends_with(L"\\EdgeCache"));
  EXPECT_TRUE(StartsWith(RecordMember(environment[0], "userDataFolder"), folder_.str()))
      << WideToUtf8(RecordMember(environment[0], "userDataFolder"));

  std::vector<json::Value> scripts = Lines("documentScript");
  ASSERT_EQ(scripts.size(), 1u);
  std::wstring script = RecordMember(scripts[0], "text");
  EXPECT_NE(script.find(L"window.web"), std::wstring::npos);
  EXPECT_TRUE(script.ends_with(L"\r\nwindow.projectScript = 1;\r\n"));

  std::vector<json::Value> filters = Lines("filter");
  ASSERT_EQ(filters.size(), 1u);
  EXPECT_EQ(RecordMember(filters[0], "uri"), L"file:///*");
  EXPECT_EQ(RecordMember(filters[0], "sourceKinds"), L"4294967295");

  std::vector<json::Value> navigations = Lines("navigate");
  ASSERT_FALSE(navigations.empty());
  EXPECT_EQ(RecordMember(navigations[0], "uri"), L"file:///index.html");

  std::vector<std::pair<std::wstring, std::wstring>> resources;
  for (const json::Value& line : Lines("resource"))
    resources.push_back(
        {RecordMember(line, "uri"), RecordMember(line, "status") + L" " + RecordMember(line, "length")});
  std::vector<std::pair<std::wstring, std::wstring>> expected = {{L"file:///index.html", L"200 30"},
                                                                 {L"file:///app.js", L"200 16"}};
  EXPECT_EQ(resources, expected);

  std::vector<std::wstring> executed;
  for (const json::Value& line : Lines("script")) executed.push_back(RecordMember(line, "text"));
  // One reply to the string request; the JSON value is no request and gets none.
  EXPECT_EQ(std::count(executed.begin(), executed.end(), L"window.cb1(\"Say \\\"hi\\\" \\\\ there\");"), 1);
  for (const std::wstring& text : executed) EXPECT_EQ(text.find(L"cb2"), std::wstring::npos);
  EXPECT_TRUE(std::any_of(executed.begin(), executed.end(), [](const std::wstring& text) {
    return text.find(L"window.web.events.onCloseQuery();") != std::wstring::npos;
  }));
  EXPECT_TRUE(Lines("scriptTimeout").empty());
}

TEST_F(MainFormProgramTest, PageSizesTheWindowGoesFullScreenTwiceAndComesBack) {
  auto program = Package(R"("Window test")");
  // Each request as the bridge script posts it, each reply awaited before the next.
  std::string page = R"page([{"match": "index.html", "steps": [
    {"post": "{\"type\":\"web.window.setSize\",\"callbackId\":\"cb1\",\"top\":40,\"left\":30,\"width\":900,\"height\":650}"},
    {"waitScript": "window.cb1(", "timeoutMs": 10000},
    {"post": "{\"type\":\"web.app.enterFullScreen\",\"callbackId\":\"cb2\"}"},
    {"waitScript": "window.cb2(", "timeoutMs": 10000},
    {"post": "{\"type\":\"web.app.enterFullScreen\",\"callbackId\":\"cb3\"}"},
    {"waitScript": "window.cb3(", "timeoutMs": 10000},
    {"post": "{\"type\":\"web.app.isFullScreen\",\"callbackId\":\"cb4\"}"},
    {"waitScript": "window.cb4(", "timeoutMs": 10000},
    {"post": "{\"type\":\"web.app.exitFullScreen\",\"callbackId\":\"cb5\"}"},
    {"waitScript": "window.cb5(", "timeoutMs": 10000},
    {"post": "{\"type\":\"web.window.getSize\",\"callbackId\":\"cb6\"}"},
    {"waitScript": "window.cb6(", "timeoutMs": 10000},
    {"post": "{\"type\":\"web.window.getBorder\",\"callbackId\":\"cb7\"}"},
    {"waitScript": "window.cb7(", "timeoutMs": 10000},
    {"post": "{\"type\":\"web.window.setState\",\"callbackId\":\"cb8\",\"state\":\"fullscreen\"}"},
    {"waitScript": "window.cb8(", "timeoutMs": 10000},
    {"post": "web.app.close"}
  ]}])page";
  EXPECT_EQ(Run(program, page), std::optional<unsigned long>(0));

  std::vector<std::wstring> replies;
  for (const json::Value& line : Lines("script"))
    if (std::wstring text = RecordMember(line, "text"); StartsWith(text, L"window.cb")) replies.push_back(text);
  const std::vector<std::wstring> expected = {
      L"window.cb1(true);",
      L"window.cb2(true);",
      L"window.cb3(true);",
      L"window.cb4(true);",
      L"window.cb5(true);",
      L"window.cb6({\"top\": 40, \"left\": 30, \"width\": 900, \"height\": 650});",
      L"window.cb7(\"sizeable\");",
      L"window.cb8(false, \"Unknown state: fullscreen\");",
  };
  EXPECT_EQ(replies, expected);
  EXPECT_TRUE(Lines("scriptTimeout").empty());
}

// The page's shell, clipboard and system requests, and its browser requests, in
// the real program: each answer is read back from the engine's record.
TEST_F(MainFormProgramTest, ShellClipboardSystemAndBrowserRequests) {
  auto program = Package(R"("Requests")");
  test::ExclusiveClipboard clipboard;
  test::ScratchFolder shown;
  std::string shownJson = json::Write(json::Value::String(shown.str()));
  std::string showRequest = json::Write(json::Value::String(
      R"({"type":"web.shell.showInExplorer","callbackId":"cb7","filePath":)" + shownJson + "}"));
  std::string page = R"page([{"match": "index.html", "steps": [
    {"post": "{\"type\":\"web.shell.command\",\"callbackId\":\"cb1\",\"command\":\"echo hi\"}"},
    {"waitScript": "window.cb1(", "timeoutMs": 10000},
    {"post": "{\"type\":\"web.clipboard.writeText\",\"callbackId\":\"cb2\",\"text\":\"a\\\"b\\r\\nc\"}"},
    {"waitScript": "window.cb2(", "timeoutMs": 10000},
    {"post": "{\"type\":\"web.clipboard.readText\",\"callbackId\":\"cb3\"}"},
    {"waitScript": "window.cb3(", "timeoutMs": 10000},
    {"post": "{\"type\":\"web.system.getSysInfo\",\"callbackId\":\"cb4\"}"},
    {"waitScript": "window.cb4(", "timeoutMs": 20000},
    {"post": "{\"type\":\"web.system.getSysInfo\",\"callbackId\":\"cb5\"}"},
    {"waitScript": "window.cb5(", "timeoutMs": 20000},
    {"post": )page" + showRequest + R"page(},
    {"waitScript": "window.cb7(", "timeoutMs": 10000},
    {"post": "{\"type\":\"web.browser.getUserAgent\",\"callbackId\":\"cb8\"}"},
    {"post": "{\"type\":\"web.browser.setZoom\",\"callbackId\":\"cb9\",\"zoomFactor\":1.5}"},
    {"post": "{\"type\":\"web.browser.getZoom\",\"callbackId\":\"cb10\"}"},
    {"post": "{\"type\":\"web.browser.print\",\"callbackId\":\"cb11\"}"},
    {"waitScript": "window.cb11(", "timeoutMs": 10000},
    {"post": "web.app.close"}
  ]}])page";
  EXPECT_EQ(Run(program, page, {{L"QH_TEST_LAUNCH", L"1"}}), std::optional<unsigned long>(0));

  std::vector<std::wstring> executed;
  for (const json::Value& line : Lines("script")) executed.push_back(RecordMember(line, "text"));
  auto reply = [&](const std::wstring& start) {
    for (const std::wstring& text : executed)
      if (StartsWith(text, start)) return text;
    return std::wstring(L"<no reply>");
  };
  EXPECT_EQ(reply(L"window.cb1("), L"window.cb1(\"hi\\r\\n\", null);");
  EXPECT_EQ(reply(L"window.cb2("), L"window.cb2(true, null);");
  if (OpenClipboard(nullptr)) {  // what the page put there
    EmptyClipboard();
    CloseClipboard();
  }
  EXPECT_EQ(reply(L"if (window.cb3)"), L"if (window.cb3) {   window.cb3(\"a\\\"b\\nc\", null); }");
  auto identifier = [&](const std::wstring& start) {
    std::wstring text = reply(start);
    auto info = json::Parse(WideToUtf8(text.substr(start.size(), text.size() - start.size() - 2)));
    return info && info->Find("uniqueSystemId") ? info->Find("uniqueSystemId")->WideText() : std::wstring();
  };
  EXPECT_EQ(identifier(L"window.cb4(").size(), 32u);
  EXPECT_EQ(identifier(L"window.cb4("), identifier(L"window.cb5("));
  EXPECT_EQ(reply(L"window.cb7("), L"window.cb7(true);");
  EXPECT_TRUE(StartsWith(reply(L"window.cb8(\""), L"window.cb8(\"")) << WideToUtf8(reply(L"window.cb8("));
  EXPECT_EQ(reply(L"window.cb9("), L"window.cb9(true);");
  EXPECT_EQ(reply(L"window.cb10("), L"window.cb10(\"1.5\");");
  EXPECT_EQ(reply(L"window.cb11("), L"window.cb11(true);");
  std::vector<std::wstring> devtools;
  for (const json::Value& line : Lines("devtools")) devtools.push_back(RecordMember(line, "method"));
  EXPECT_NE(std::find(devtools.begin(), devtools.end(), L"Input.dispatchKeyEvent"), devtools.end());

  std::wstring log = ReadLog();
  EXPECT_NE(log.find(L"LAUNCH: open explorer.exe \"" + shown.str() + L"\""), std::wstring::npos) << WideToUtf8(log);
  EXPECT_TRUE(Lines("scriptTimeout").empty());
}

// Files dropped on the window reach the page as one statement; text does not,
// and nothing does when the browser takes dropped files itself.
TEST_F(MainFormProgramTest, DroppedFilesReachThePageUnlessTheBrowserTakesThem) {
  std::string page = R"page([{"match": "index.html", "steps": [
    {"dropFiles": ["C:\\a\\b.txt", "C:\\\u00fcber"]},
    {"dropText": "C:\\a\\b.txt"},
    {"post": "web.app.close"}
  ]}])page";
  const std::wstring statement = L"window.web.events.onFileDrop([\"C:\\\\a\\\\b.txt\",\"C:\\\\\u00fcber\"]);";
  for (bool browserTakesThem : {false, true}) {
    SCOPED_TRACE(browserTakesThem);
    std::filesystem::remove(folder_.path() / L"record.jsonl");
    auto program = Package(R"("Drop")", {browserTakesThem ? R"(,"allowExternalDrop":"True")"
                                                          : R"(,"allowExternalDrop":"false")"});
    EXPECT_EQ(Run(program, page), std::optional<unsigned long>(0));
    std::vector<json::Value> drops = Lines("drop");
    ASSERT_EQ(drops.size(), 2u);
    for (const json::Value& drop : drops) EXPECT_EQ(RecordMember(drop, "underCursor"), L"true");
    int delivered = 0;
    for (const json::Value& line : Lines("script")) delivered += RecordMember(line, "text").find(L"onFileDrop") != std::wstring::npos;
    EXPECT_EQ(delivered, browserTakesThem ? 0 : 1);
    if (!browserTakesThem) {
      bool exact = false;
      for (const json::Value& line : Lines("script")) exact |= RecordMember(line, "text").find(statement) != std::wstring::npos;
      EXPECT_TRUE(exact);
    }
  }
}

// A package offering every language asks at first start; the answer the test
// dialogs give (the default button) keeps the project's language, also when
// nothing is offered.
TEST_F(MainFormProgramTest, FirstStartAsksForTheLanguageAndStoresTheAnswer) {
  std::string page = R"page([{"match": "index.html", "steps": [{"post": "web.app.close"}]}])page";
  struct Case {
    const char* what;
    std::vector<std::pair<std::wstring, std::string>> resources;
  };
  const Case cases[] = {{"the packer's index", {}}, {"an index naming none", {{L"Language_index", " , "}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    guid_ = NewGuidString();
    std::filesystem::remove(folder_.path() / L"program.log");
    auto program = Package(R"("Languages")", {"", R"("allLanguages":"True","targetLanguage":"Spanish")", c.resources});
    EXPECT_EQ(Run(program, page), std::optional<unsigned long>(0));
    std::vector<std::wstring> log = LogLines();
    EXPECT_EQ(std::count(log.begin(), log.end(), L"MODALFORM: Select Language / Seleccionar Idioma"), 1);
    std::wstring key = L"Software\\Hollisford\\Brindlecart\\" + guid_ + L"\\Settings";
    EXPECT_EQ(RegReadString(key, L"UserLanguage", L"(none)"), L"Spanish");
    RegDeleteTreeW(HKEY_CURRENT_USER, (L"Software\\Hollisford\\Brindlecart\\" + guid_).c_str());
  }
}

// The page drives its browser and builds a menu bar; a click on the bar, sent
// to the window from outside as the system would, reaches the page's hook.
TEST_F(MainFormProgramTest, PageDrivesItsBrowserAndHearsItsMenu) {
  auto program = Package(R"("Menu program test")");
  std::string page = R"page([{"match": "index.html", "steps": [
    {"post": "{\"type\":\"web.browser.getUserAgent\",\"callbackId\":\"ua\"}"},
    {"post": "{\"type\":\"web.browser.setZoom\",\"callbackId\":\"z1\",\"zoomFactor\":1.5}"},
    {"post": "{\"type\":\"web.browser.getZoom\",\"callbackId\":\"z2\"}"},
    {"post": "{\"type\":\"web.browser.print\",\"callbackId\":\"p\"}"},
    {"post": "{\"type\":\"web.appMenu.createMenu\",\"callbackId\":\"m\",\"items\":\"[{\\\"id\\\":5,\\\"caption\\\":\\\"Go\\\"}]\"}"},
    {"waitScript": "onAppMenuItemClick(5)", "timeoutMs": 20000},
    {"post": "web.app.close"}
  ]}])page";
  // Once the menu is there, its first item is clicked on the bar with the
  // mouse, as a user would. (The keyboard's way into the bar, the system
  // command $F100, is one the window passes over on purpose.)
  std::atomic<bool> done = false;
  std::thread clicker([&] {
    auto ran = [&](std::wstring_view start) {
      for (const json::Value& line : Lines("script"))
        if (RecordMember(line, "text").starts_with(start)) return true;
      return false;
    };
    for (int tries = 0; tries < 300 && !done; ++tries) {
      std::this_thread::sleep_for(100ms);
      HWND window = FindWindowW(nullptr, L"Menu program test");
      if (!window || !ran(L"window.m(true") || ran(L"if (window.web && window.web.events && window.web.events.onApp"))
        continue;
      if (tries % 20 != 0) continue;
      POINT client{0, 0};
      ClientToScreen(window, &client);
      SetCursorPos(client.x + 12, client.y - GetSystemMetrics(SM_CYMENU) / 2);
      INPUT click[2] = {};
      click[0].type = click[1].type = INPUT_MOUSE;
      click[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
      click[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
      SendInput(2, click, sizeof(INPUT));
    }
  });
  EXPECT_EQ(Run(program, page), std::optional<unsigned long>(0));
  done = true;
  clicker.join();

  std::vector<std::wstring> executed;
  for (const json::Value& line : Lines("script")) executed.push_back(RecordMember(line, "text"));
  auto ran = [&](const std::wstring& text) { return std::count(executed.begin(), executed.end(), text); };
  EXPECT_TRUE(std::any_of(executed.begin(), executed.end(),
                          [](const std::wstring& text) { return text.starts_with(L"window.ua(\""); }));
  EXPECT_EQ(ran(L"window.z1(true);"), 1);
  EXPECT_EQ(ran(L"window.z2(\"1.5\");"), 1);
  EXPECT_EQ(ran(L"window.p(true);"), 1);
  EXPECT_EQ(ran(L"window.m(true, \"Menu created successfully\");"), 1);
  EXPECT_GE(ran(L"if (window.web && window.web.events && window.web.events.onAppMenuItemClick) { "
                L"window.web.events.onAppMenuItemClick(5); }"),
            1);
  std::vector<json::Value> devtools = Lines("devtools");
  EXPECT_TRUE(std::any_of(devtools.begin(), devtools.end(), [](const json::Value& line) {
    return RecordMember(line, "method") == L"Input.dispatchKeyEvent" &&
           RecordMember(line, "params").find(L"\"commands\": [\"Print\"]") != std::wstring::npos;
  }));
  EXPECT_TRUE(Lines("scriptTimeout").empty());
}

}  // namespace
}  // namespace qh
