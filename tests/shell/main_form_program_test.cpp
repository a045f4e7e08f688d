#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <thread>

#include "common/json.h"
#include "common/text.h"
#include "content/html_encryption.h"
#include "startup/project_ids.h"
#include "startup/user_registry.h"
#include "support/child_process.h"
#include "support/exclusive_resource.h"
#include "support/fake_runtime.h"
#include "support/keyboard.h"
#include "support/packaged_app.h"
#include "support/page_play.h"
#include "support/pump.h"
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
    // Members of the "ui" section; without any, the section is left out and its
    // keys keep their defaults (a key missing from a present section reads empty).
    std::string ui;
    std::string project;  // more members of the project, each followed by a comma
  };
  std::filesystem::path Package(const std::string& title, const PackageOptions& options = {}) {
    const std::string ui = options.ui.empty() ? "" : R"("ui":{)" + options.ui + "},";
    std::string json = test::ProjectJson("Program test", guid_,
                                         R"("contentHash":" k3y ","window":{"title":)" + title +
                                             R"(},"browser":{"javascript":"window.projectScript = 1;")" +
                                             options.browser + R"(},"advanced":{)" + options.advanced + "}," + ui +
                                             options.project);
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
                                   const std::vector<std::pair<std::wstring, std::wstring>>& more = {}) {
    test::ChildProcess child(program, {}, Prepare(pageScript, more));
    EXPECT_TRUE(child.started());
    return child.WaitForExit(120s);
  }

  // Writes the page's steps; the environment of a run, with `more` added.
  std::vector<std::pair<std::wstring, std::wstring>> Prepare(
      const std::string& pageScript, const std::vector<std::pair<std::wstring, std::wstring>>& more = {}) const {
    test::WritePageScript(folder_.path(), pageScript);
    std::vector<std::pair<std::wstring, std::wstring>> environment = test::StandinProgramEnvironment(folder_.path());
    environment.insert(environment.end(), more.begin(), more.end());
    return environment;
  }

  // The record's lines of one event.
  std::vector<json::Value> Lines(std::string_view event) const {
    return test::RecordLines(folder_.path() / L"record.jsonl", event);
  }
  // The statements the host ran in the page, in order.
  std::vector<std::wstring> Scripts() const { return test::RecordScripts(folder_.path() / L"record.jsonl"); }

  // What the program wrote to its debug log.
  std::wstring ReadLog() const { return test::ProgramLog(folder_.path()); }

  // The program's log, as lines.
  std::vector<std::wstring> LogLines() const {
    std::vector<std::wstring> lines;
    ForEachLine(ReadLog(),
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
  ASSERT_EQ(filters.size(), 2u);
  EXPECT_EQ(RecordMember(filters[0], "uri"), L"file:///*");
  EXPECT_EQ(RecordMember(filters[1], "uri"), L"file://*");
  for (const json::Value& filter : filters) EXPECT_EQ(RecordMember(filter, "sourceKinds"), L"4294967295");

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

  std::vector<std::wstring> executed = Scripts();
  // One reply to the string request; the JSON value is no request and gets none.
  EXPECT_EQ(std::count(executed.begin(), executed.end(), L"window.cb1(\"Say \\\"hi\\\" \\\\ there\");"), 1);
  for (const std::wstring& text : executed) EXPECT_EQ(text.find(L"cb2"), std::wstring::npos);
  EXPECT_TRUE(std::any_of(executed.begin(), executed.end(), [](const std::wstring& text) {
    return text.find(L"window.web.events.onCloseQuery();") != std::wstring::npos;
  }));
  EXPECT_TRUE(Lines("scriptTimeout").empty());
}

// A portable program keeps its data, and the engine its profile, in "Data"
// beside it, where a page can write: an enciphered page planted there is not
// loaded at the next start, while one beside the program is. An address whose
// decoded name holds a control character finds nothing.
TEST_F(MainFormProgramTest, PlantedPagesInTheDataFolderAndControlCharactersFindNothing) {
  const std::filesystem::path program = Package("\"Portable\"");
  const std::filesystem::path beside = program.parent_path();
  const std::wstring password = L" k3y ";  // the content hash as stored
  std::ofstream(beside / L"extra.html.brdx", std::ios::binary) << THTMLEncryption::EncryptBytes("<p>extra</p>", password);
  std::filesystem::create_directories(beside / L"Data" / L"EdgeCache");
  std::ofstream(beside / L"Data" / L"planted.html.brdx", std::ios::binary)
      << THTMLEncryption::EncryptBytes("<p>planted</p>", password);
  std::ofstream(beside / L"Data" / L"EdgeCache" / L"deep.html.brdx", std::ios::binary)
      << THTMLEncryption::EncryptBytes("<p>planted</p>", password);
  std::ofstream(beside / L"notes.txt", std::ios::binary) << "plain notes";
  const char* asked[] = {"file:///extra.html",      "file:///Data/planted.html", "file:///Data/EdgeCache/deep.html",
                         "file:///notes.txt",       "file:///notes.txt%00.html", "file:///index.html%00",
                         "file:///notes.txt%0A"};
  std::string steps;
  for (const char* uri : asked)
    steps += R"({"raise": "WebResourceRequested", "args": {"uri": ")" + std::string(uri) + R"("}},)";
  EXPECT_EQ(Run(program, test::ClosingPage(steps)), std::optional<unsigned long>(0));

  std::map<std::wstring, std::wstring> answered;
  for (const json::Value& line : Lines("resource"))
    answered[RecordMember(line, "uri")] = RecordMember(line, "status") + L" " + RecordMember(line, "contentType");
  const std::map<std::wstring, std::wstring> expected = {
      {L"file:///index.html", L"200 text/html; charset=utf-8"},
      {L"file:///extra.html", L"200 text/html; charset=utf-8"},
      {L"file:///Data/planted.html", L"404 "},
      {L"file:///Data/EdgeCache/deep.html", L"404 "},
      {L"file:///notes.txt", L"200 text/plain; charset=utf-8"},
      {L"file:///notes.txt%00.html", L"404 "},
      {L"file:///index.html%00", L"404 "},
      {L"file:///notes.txt%0A", L"404 "},
  };
  EXPECT_EQ(answered, expected);
}

// The page uses every window and app operation in the real program, and each
// bad request gets its failure reply. After a row with a look from outside, the
// page stands still until the test, having read the window, posts it the
// hotkey the page registered first: the one message the test can send that
// reaches the page without touching the window (a handed-over file, say, would
// bring the window up).
TEST_F(MainFormProgramTest, PageUsesEveryWindowAndAppOperation) {
  test::ExclusiveHotkeys hotkeys;
  auto program = Package(R"("Window test")",
                         // The packer always writes the language; a missing one would read empty.
                         {.advanced = R"("targetLanguage":"Spanish")",
                          .ui = R"("useTrayIcon":"true")",
                          .project = R"("version":"2.5.0","author":"A \"B\"","company":"C","copyright":)"
                                     R"("(c) 2026\r\nAll rights","description":"D","website":"https://w.example",)"
                                     R"("email":"e@w.example","appCompileTime":"2026-01-02 03:04",)"});
  constexpr int kGoOn = 7;

  using Rect = std::array<LONG, 4>;
  auto rectOf = [](HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return Rect{rect.left, rect.top, rect.right, rect.bottom};
  };
  auto styleOf = [](HWND window) { return GetWindowLongW(window, GWL_STYLE); };
  const Rect screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  // The look setSize gives, which full screen, the states and the tray come back to.
  Rect firstRect{};
  LONG firstStyle = 0;
  auto firstLook = [&](HWND window) {
    EXPECT_EQ(rectOf(window), firstRect);
    EXPECT_EQ(styleOf(window), firstStyle);
  };
  auto fullScreen = [&](HWND window) {
    EXPECT_EQ(rectOf(window), screen);
    EXPECT_EQ(styleOf(window) & WS_CAPTION, 0);
  };
  auto maximised = [](HWND window) { EXPECT_TRUE(IsZoomed(window)); };
  auto minimised = [](HWND window) { EXPECT_TRUE(IsIconic(window)); };

  struct Row {
    std::string request;  // without its callbackId
    std::wstring reply;   // the callback's arguments; none: posted as it is, nothing awaited
    std::function<void(HWND)> outside = nullptr;
  };
  const std::wstring size = L"{\"top\": 40, \"left\": 30, \"width\": 900, \"height\": 650}";
  const std::wstring title = L"\"Say \\\"hi\\\" \\\\ \u00fcber\"";
  const std::vector<Row> rows = {
      {R"({"type":"web.hotkey.register","key":"f9","modifiers":"ctrl+shift","id":)" + std::to_string(kGoOn) + "}",
       L"true, \"\""},
      {R"({"type":"web.window.getTitle"})", L"\"Window test\""},
      {R"({"type":"web.window.setTitle","title":"Say \"hi\" \\ \u00fcber"})", L"true",
       [](HWND window) {
         wchar_t caption[64] = {};
         GetWindowTextW(window, caption, 64);
         EXPECT_STREQ(caption, L"Say \"hi\" \\ \u00fcber");
       }},
      {R"({"type":"web.window.getTitle"})", title},
      {R"({"type":"web.window.setTitle","title":{}})", L"false"},
      {R"({"type":"web.window.setSize","top":40,"left":30,"width":900,"height":650})", L"true",
       [&](HWND window) {
         firstRect = rectOf(window);
         firstStyle = styleOf(window);
         EXPECT_EQ(firstRect, (Rect{30, 40, 930, 690}));
       }},
      {R"({"type":"web.window.getSize"})", size},
      {R"({"type":"web.window.getState"})", L"\"normal\""},
      {R"({"type":"web.window.getBorder"})", L"\"sizeable\""},
      {R"({"type":"web.window.getRoundedCorners"})", L"\"default\""},
      // Anything unreadable or below one pixel fails before the window moves;
      // without a callback nothing moves at all.
      {R"({"type":"web.window.setSize","width":700,"top":"abc"})", L"false"},
      {R"({"type":"web.window.setSize","width":0,"left":5})", L"false"},
      {R"({"type":"web.window.setSize","height":-3,"left":5})", L"false"},
      {R"({"type":"web.window.setSize","width":4294967296,"left":5})", L"false"},
      {R"({"type":"web.window.setSize","width":1.5})", L"false"},
      {R"({"type":"web.window.setSize","width":300,"height":200})", L""},
      {R"({"type":"web.window.setSize","callbackId":"","width":300,"height":200})", L""},
      {R"({"type":"web.window.getSize"})", size, firstLook},
      // Full screen twice, then back to the first look.
      {R"({"type":"web.app.isFullScreen"})", L"false"},
      {R"({"type":"web.app.enterFullScreen"})", L"true", fullScreen},
      {R"({"type":"web.app.enterFullScreen"})", L"true"},
      {R"({"type":"web.app.isFullScreen"})", L"true", fullScreen},
      {R"({"type":"web.app.exitFullScreen"})", L"true", firstLook},
      {R"({"type":"web.app.isFullScreen"})", L"false"},
      // An empty callbackId takes the pair all the same, without a reply.
      {R"({"type":"web.app.enterFullScreen","callbackId":""})", L""},
      {R"({"type":"web.app.isFullScreen"})", L"true", fullScreen},
      {R"({"type":"web.app.exitFullScreen","callbackId":""})", L""},
      {R"({"type":"web.app.isFullScreen"})", L"false", firstLook},
      // States, by their exact names.
      {R"({"type":"web.window.setState","state":"maximized"})", L"true", maximised},
      {R"({"type":"web.window.getState"})", L"\"maximized\""},
      {R"({"type":"web.window.setState","state":"Maximized"})", L"false, \"Unknown state: Maximized\""},
      {R"({"type":"web.window.setState","state":"fullscreen"})", L"false, \"Unknown state: fullscreen\""},
      {R"({"type":"web.window.setState"})", L"false, \"Unknown state: \""},
      {R"({"type":"web.window.setState","state":"normal"})", L"true", firstLook},
      {R"({"type":"web.window.setState","state":"minimized"})", L"true", minimised},
      {R"({"type":"web.window.getState"})", L"\"minimized\""},
      {R"({"type":"web.window.setState","state":"normal"})", L"true", firstLook},
      // Borders.
      {R"({"type":"web.window.setBorder","border":"single"})", L"true",
       [&](HWND window) {
         EXPECT_EQ(styleOf(window) & WS_THICKFRAME, 0);
         EXPECT_EQ(styleOf(window) & WS_CAPTION, WS_CAPTION);
       }},
      {R"({"type":"web.window.getBorder"})", L"\"single\""},
      {R"({"type":"web.window.setBorder","border":"thick"})", L"false, \"Unknown border: thick\""},
      {R"({"type":"web.window.setBorder"})", L"false, \"Unknown border: \""},
      {R"({"type":"web.window.setBorder","border":"none"})", L"true",
       [&](HWND window) { EXPECT_EQ(styleOf(window) & (WS_CAPTION | WS_THICKFRAME), 0); }},
      {R"({"type":"web.window.getBorder"})", L"\"none\""},
      {R"({"type":"web.window.setBorder","border":"sizeable"})", L"true",
       [&](HWND window) { EXPECT_EQ(styleOf(window), firstStyle); }},
      // Corners.
      {R"({"type":"web.window.setRoundedCorners","corners":"small"})", L"true"},
      {R"({"type":"web.window.getRoundedCorners"})", L"\"small\""},
      {R"({"type":"web.window.setRoundedCorners","corners":"Off"})", L"false, \"Unknown corner rounding: Off\""},
      {R"({"type":"web.window.getRoundedCorners"})", L"\"small\""},
      // The application's own minimise and restore: a second minimise keeps
      // the state the first one left.
      {R"({"type":"web.window.setSize","top":40,"left":30,"width":900,"height":650})", L"true", firstLook},
      {R"({"type":"web.app.windowMaximize"})", L"true", maximised},
      {R"({"type":"web.app.windowMinimize"})", L"true", minimised},
      {R"({"type":"web.app.windowMinimize"})", L"true"},
      {R"({"type":"web.app.windowRestore"})", L"true", maximised},
      {R"({"type":"web.window.setState","state":"normal"})", L"true", firstLook},
      // Into the tray and back; only a Boolean switches minimising to the tray.
      {R"({"type":"web.app.setMinimizeToTray","enable":"yes"})", L"false"},
      {R"({"type":"web.app.setMinimizeToTray","enable":1})", L"false"},
      {R"({"type":"web.app.setMinimizeToTray","enable":true})", L"true"},
      {R"({"type":"web.app.windowMinimize"})", L"true", [](HWND window) { EXPECT_FALSE(IsWindowVisible(window)); }},
      {R"({"type":"web.window.getState"})", L"\"minimized\""},
      {R"({"type":"web.app.windowRestore"})", L"true", firstLook},
      {R"({"type":"web.app.setMinimizeToTray","enable":false})", L"true"},
      // What the page asks of the application; the about box is answered at once.
      {R"({"type":"web.app.getCmdArgs"})",
       Utf8ToWide(json::Write(json::Value::String(program.wstring() + L"|a|b|C:\\x y|say \"hi\"")))},
      {R"({"type":"web.app.getLanguage"})", L"\"Spanish\""},
      {R"({"type":"web.app.isPortable"})", L"false"},
      {R"({"type":"web.app.aboutInfo"})",
       L"{\"appTitle\":\"Program test\",\"version\":\"2.5.0\",\"author\":\"A \\\"B\\\"\",\"company\":\"C\","
       L"\"copyright\":\"(c) 2026\\nAll rights\",\"description\":\"D\",\"website\":\"https://w.example\","
       L"\"email\":\"e@w.example\",\"aboutBackImg\":\"\",\"aboutBrandImage\":\"\",\"aboutThanksImage\":\"\","
       L"\"appCompileTime\":\"2026-01-02 03:04\"}"},
      {R"({"type":"web.app.showAbout"})", L"true"},
      {"UserMain.DisplayAbout", L""},
      {R"({"type":"web.window.getTitle"})", title},
  };

  auto callback = [](size_t row) { return "cb" + std::to_string(row); };
  auto replyStart = [&](size_t row) { return L"window." + Utf8ToWide(callback(row)) + L"("; };
  std::string steps;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].reply.empty()) {
      steps += test::PostStep(rows[i].request);
      continue;
    }
    steps += test::PostStep(R"({"callbackId":")" + callback(i) + "\"," + rows[i].request.substr(1),
                            WideToUtf8(replyStart(i)));
    if (rows[i].outside) steps += test::WaitScriptStep("onHotkey(" + std::to_string(kGoOn) + ")", 30000);
  }
  const std::string page = test::ClosingPage(steps);

  // The replies the page got, by callback.
  auto replies = [&] {
    std::map<std::wstring, std::wstring> found;
    for (const std::wstring& text : Scripts()) {
      if (const size_t open = text.find(L'('); StartsWith(text, L"window.cb") && open != std::wstring::npos)
        found.emplace(text.substr(0, open + 1), text);
    }
    return found;
  };
  test::ChildProcess child(program, {L"a|b", L"C:\\x y", L"say \"hi\""}, Prepare(page));
  ASSERT_TRUE(child.started());
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!rows[i].outside) continue;
    SCOPED_TRACE(rows[i].request);
    ASSERT_TRUE(test::PumpUntil([&] { return replies().contains(replyStart(i)); }, 30s));
    HWND window = test::MainWindowOf(program);
    ASSERT_NE(window, nullptr);
    rows[i].outside(window);
    PostMessageW(window, WM_HOTKEY, kGoOn, MAKELPARAM(MOD_CONTROL | MOD_SHIFT, VK_F9));
  }
  EXPECT_EQ(child.WaitForExit(30s), std::optional<unsigned long>(0));

  const std::map<std::wstring, std::wstring> got = replies();
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].reply.empty()) continue;
    SCOPED_TRACE(rows[i].request);
    const auto reply = got.find(replyStart(i));
    EXPECT_EQ(reply == got.end() ? L"<no reply>" : reply->second, replyStart(i) + rows[i].reply + L");");
  }
  // Neither request without a callback was answered.
  EXPECT_EQ(got.size(), static_cast<size_t>(std::count_if(rows.begin(), rows.end(),
                                                          [](const Row& row) { return !row.reply.empty(); })));
  std::vector<std::wstring> log = LogLines();
  EXPECT_EQ(std::count(log.begin(), log.end(), L"MODALFORM: Program test 2.5.0"), 2);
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
  EXPECT_EQ(Run(program, page), std::optional<unsigned long>(0));

  std::vector<std::wstring> executed = Scripts();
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
  // The Windows folder's Explorer, by its full path.
  wchar_t windows[MAX_PATH];
  const std::wstring explorer = std::wstring(windows, GetWindowsDirectoryW(windows, MAX_PATH)) + L"\\explorer.exe";
  EXPECT_NE(log.find(L"LAUNCH: open " + explorer + L" \"" + shown.str() + L"\""), std::wstring::npos)
      << WideToUtf8(log);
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
    // For one run at a time: two runs' worst case is the others' whole wait.
    test::ExclusiveInput input;
    std::filesystem::remove(folder_.path() / L"record.jsonl");
    auto program = Package(R"("Drop")", {browserTakesThem ? R"(,"allowExternalDrop":"True")"
                                                          : R"(,"allowExternalDrop":"false")"});
    EXPECT_EQ(Run(program, page), std::optional<unsigned long>(0));
    std::vector<json::Value> drops = Lines("drop");
    ASSERT_EQ(drops.size(), 2u);
    for (const json::Value& drop : drops) EXPECT_EQ(RecordMember(drop, "underCursor"), L"true");
    EXPECT_EQ(test::ScriptsHolding(Scripts(), L"onFileDrop"), browserTakesThem ? 0u : 1u);
    if (!browserTakesThem) {
      EXPECT_GT(test::ScriptsHolding(Scripts(), statement), 0u);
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
  test::ExclusiveInput input;  // the menu is clicked with the mouse
  auto program = Package(R"("Menu program test")");
  std::string page = R"page([{"match": "index.html", "steps": [
    {"post": "{\"type\":\"web.browser.getUserAgent\",\"callbackId\":\"ua\"}"},
    {"post": "{\"type\":\"web.browser.setZoom\",\"callbackId\":\"z1\",\"zoomFactor\":1.5}"},
    {"post": "{\"type\":\"web.browser.getZoom\",\"callbackId\":\"z2\"}"},
    {"post": "{\"type\":\"web.browser.print\",\"callbackId\":\"p\"}"},
    {"post": "{\"type\":\"web.appMenu.createMenu\",\"callbackId\":\"m\",\"items\":\"[{\\\"id\\\":5,\\\"caption\\\":\\\"Go\\\"}]\"}"},
    {"waitScript": "onAppMenuItemClick(5)", "timeoutMs": 60000},
    {"post": "web.app.close"}
  ]}])page";
  // Once the menu is there, its first item is clicked on the bar with the
  // mouse, as a user would. (The keyboard's way into the bar, the system
  // command $F100, is one the window passes over on purpose.) The click is
  // made once, and again only when another program's window took the front,
  // where the click may have gone.
  std::atomic<bool> done = false;
  test::InFrontOutcome clicking;
  bool cursorAway = false;  // a click was made with the cursor elsewhere
  std::thread clicker([&] {
    auto ran = [&](std::wstring_view start) {
      for (const std::wstring& text : Scripts())
        if (text.starts_with(start)) return true;
      return false;
    };
    HWND window = nullptr;
    if (!test::PumpUntil(
            [&] {
              return done || ((window = FindWindowW(nullptr, L"Menu program test")) && ran(L"window.m(true"));
            },
            60s) ||
        done)
      return;
    clicking = test::ActInFront(
        window, "a click on the menu bar's first item",
        [&] {
          POINT client{0, 0};
          ClientToScreen(window, &client);
          const POINT target{client.x + 12, client.y - GetSystemMetrics(SM_CYMENU) / 2};
          // The cursor reaches its place after the call returns: a click sent
          // at once went where the cursor was.
          SetCursorPos(target.x, target.y);
          POINT now{};
          if (!test::PumpUntil([&] { return GetCursorPos(&now) && now.x == target.x && now.y == target.y; }, 2s))
            cursorAway = true;
          INPUT click[2] = {};
          click[0].type = click[1].type = INPUT_MOUSE;
          click[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
          click[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
          SendInput(2, click, sizeof(INPUT));
        },
        [&] { return done || ran(L"if (window.web && window.web.events && window.web.events.onApp"); }, 10s);
  });
  EXPECT_EQ(Run(program, page), std::optional<unsigned long>(0));
  done = true;
  clicker.join();

  std::vector<std::wstring> executed = Scripts();
  auto ran = [&](const std::wstring& text) { return std::count(executed.begin(), executed.end(), text); };
  EXPECT_TRUE(std::any_of(executed.begin(), executed.end(),
                          [](const std::wstring& text) { return text.starts_with(L"window.ua(\""); }));
  EXPECT_EQ(ran(L"window.z1(true);"), 1);
  EXPECT_EQ(ran(L"window.z2(\"1.5\");"), 1);
  EXPECT_EQ(ran(L"window.p(true);"), 1);
  EXPECT_EQ(ran(L"window.m(true, \"Menu created successfully\");"), 1);
  // Heard once for each click that reached the bar: no more often than the
  // item was clicked.
  const auto heard = ran(L"if (window.web && window.web.events && window.web.events.onAppMenuItemClick) { "
                         L"window.web.events.onAppMenuItemClick(5); }");
  EXPECT_GE(heard, 1);
  EXPECT_LE(heard, clicking.acts);
  EXPECT_FALSE(cursorAway) << "the cursor did not come to the menu bar";
  std::vector<json::Value> devtools = Lines("devtools");
  EXPECT_TRUE(std::any_of(devtools.begin(), devtools.end(), [](const json::Value& line) {
    return RecordMember(line, "method") == L"Input.dispatchKeyEvent" &&
           RecordMember(line, "params").find(L"\"commands\": [\"Print\"]") != std::wstring::npos;
  }));
  EXPECT_TRUE(Lines("scriptTimeout").empty());
}

// However late the engine starts or registers the bridge's document script,
// the window uses it, and its first page has the bridge: the engine's record
// shows the scripts each document ran, and the page's request is answered.
TEST_F(MainFormProgramTest, UsesTheEngineAndTheBridgeHoweverLateTheyCome) {
  std::string page = R"page([{"match": "index.html", "steps": [
    {"post": "{\"type\":\"web.window.getTitle\",\"callbackId\":\"cb1\"}"},
    {"waitScript": "window.cb1(", "timeoutMs": 10000},
    {"post": "web.app.close"}
  ]}])page";
  struct Case {
    const char* what;
    const wchar_t* limits;
    bool notice;  // the five seconds' notice came first
  };
  const Case cases[] = {
      {"the engine after 1 s", LR"({"completionDelayMs": {"CreateCoreWebView2Environment": 1000}})", false},
      {"the engine after 7 s", LR"({"completionDelayMs": {"CreateCoreWebView2Environment": 7000}})", true},
      {"the document script after 3 s", LR"({"completionDelayMs": {"AddScriptToExecuteOnDocumentCreated": 3000}})",
       false},
  };
  auto program = Package(R"("Late engine")");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(folder_.path() / L"record.jsonl");
    std::filesystem::remove(folder_.path() / L"program.log");
    EXPECT_EQ(Run(program, page, {{L"QUILLHAVEN_STANDIN_LIMITS", c.limits}}), std::optional<unsigned long>(0));

    ASSERT_EQ(Lines("limit").size(), 1u);
    std::vector<json::Value> documents = Lines("documentCreated");
    ASSERT_FALSE(documents.empty());
    EXPECT_EQ(RecordMember(documents[0], "uri"), L"file:///index.html");
    EXPECT_EQ(RecordMember(documents[0], "scripts"), L"1");
    EXPECT_TRUE(test::HasScript(Scripts(), L"window.cb1(\"Late engine\");"));
    EXPECT_TRUE(Lines("scriptTimeout").empty());
    EXPECT_EQ(ReadLog().find(L"WebView2 failed to start. The browser engine could not be initialized.") !=
                  std::wstring::npos,
              c.notice);
  }
}

// An engine that never starts: the notice, then a window that still waits,
// without a browser, and closes when asked.
TEST_F(MainFormProgramTest, WaitsForAnEngineThatNeverStartsAndStillCloses) {
  auto program = Package(R"("No engine")");
  test::ChildProcess child(
      program, {},
      Prepare("[]", {{L"QUILLHAVEN_STANDIN_LIMITS",
                      LR"({"completionDelayMs": {"CreateCoreWebView2Environment": 2147483647}})"}}));
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(test::PumpUntil(
      [&] { return ReadLog().find(L"WebView2 failed to start. The browser engine") != std::wstring::npos; }, 30s));
  EXPECT_TRUE(child.Running());
  EXPECT_TRUE(Lines("controller").empty());
  HWND window = test::MainWindowOf(program);
  ASSERT_NE(window, nullptr);
  PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(child.WaitForExit(30s), std::optional<unsigned long>(0));
}

}  // namespace
}  // namespace qh
