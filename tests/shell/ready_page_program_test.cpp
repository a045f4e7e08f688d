// The packaged program on the stand-in engine, with pages that take long to
// load: what the host sends on its own (a hotkey, a dropped file, a second
// instance's file) reaches a page once it is ready, not once its last picture
// has come, and what waits for a page that does not come stays within bounds.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/json.h"
#include "common/text.h"
#include "shell/form/shown_document.h"
#include "startup/project_ids.h"
#include "support/app_user_state.h"
#include "support/child_process.h"
#include "support/exclusive_resource.h"
#include "support/fake_runtime.h"
#include "support/packaged_app.h"
#include "support/page_play.h"
#include "support/pump.h"
#include "support/scratch.h"
#include "support/standin_run.h"

namespace qh {
namespace {

using namespace std::chrono_literals;
using test::RecordMember;

constexpr int kHotkey = 7;
constexpr const char* kEndOfLoad = "window.endOfLoad = 1;";
// A wait that nothing answers: the page lets that much time pass.
constexpr const char* kPause = "pause: nothing runs this";

class ReadyPageProgramTest : public testing::Test {
protected:
  std::filesystem::path Package() {
    const std::string json = test::ProjectJson(
        "Ready page", guid_,
        R"("window":{"title":"Ready"},"browser":{"allowExternalDrop":"false","javascript3":")" +
            std::string(kEndOfLoad) + R"("},"compiler":{"oneInstance":"True"},)");
    test::TestApplication app{json, {{L"index.html", "<title>Home</title>"}, {L"second.html", "<title>2</title>"}}, {}};
    return test::PackTestApplication(folder_.path() / L"package", L"ready page.exe", app);
  }

  std::vector<std::pair<std::wstring, std::wstring>> Environment(const wchar_t* limits = nullptr) const {
    auto environment = test::StandinProgramEnvironment(folder_.path());
    if (limits) environment.emplace_back(L"QUILLHAVEN_STANDIN_LIMITS", limits);
    return environment;
  }

  void WritePage(const std::string& entries) const {
    test::WritePageScript(folder_.path(), entries);
  }

  // The statements the host ran in the page, in order.
  std::vector<std::wstring> Scripts() const { return test::RecordScripts(folder_.path() / L"record.jsonl"); }

  // Where the first statement holding `fragment` ran among them; none: the end.
  static size_t PlaceOf(const std::vector<std::wstring>& scripts, std::wstring_view fragment) {
    return std::find_if(scripts.begin(), scripts.end(),
                        [&](const std::wstring& text) { return text.find(fragment) != std::wstring::npos; }) -
           scripts.begin();
  }

  HWND Window(const std::filesystem::path& program) const {
    return test::MainWindowOf(program);
  }

  void ExpectNoWaitRanOut() const {
    for (const json::Value& line : test::RecordLines(folder_.path() / L"record.jsonl", "scriptTimeout"))
      EXPECT_EQ(RecordMember(line, "fragment"), Utf8ToWide(kPause));
  }

  static std::string RegisterHotkey() {
    return test::PostStep(R"({"type":"web.hotkey.register","key":"f9","modifiers":"ctrl+shift","id":)" +
                          std::to_string(kHotkey) + R"(,"callbackId":"hk"})");
  }

  test::ExclusiveHotkeys hotkeys_;
  test::ExclusiveInput input_;  // the page drops a file
  test::FakeRuntime runtime_;
  test::ScratchFolder folder_;
  std::wstring guid_ = NewGuidString();
  test::ScopedAppUserState userState_{guid_};
};

// The page's load is held after its content has loaded, as a page with a
// picture from a slow server is, until the page has heard the host: the page's
// hooks hear the host well before the load ends.
TEST_F(ReadyPageProgramTest, AHotkeyADropAndAHandOverReachAReadyPageBeforeItsLoadEnds) {
  const std::filesystem::path program = Package();
  // In turn, each once the one before has reached the page: the test presses
  // the hotkey, the page drops a file, the test starts a second instance; then
  // the page lets its load end (the load delay is only a ceiling).
  WritePage(R"([{"match": "index.html", "at": "domContentLoaded", "steps": [)" + RegisterHotkey() +
            test::WaitScriptStep("onHotkey(" + std::to_string(kHotkey) + ")", 60000) +
            R"({"dropFiles": ["C:\\a\\dropped.txt"]},)" + test::WaitScriptStep("onFileDrop(", 60000) +
            test::WaitScriptStep("openFileByPath(", 60000) + R"({"postJson": {"ready": true}}, {"endLoad": ""}]},
    {"match": "index.html", "steps": [{"post": "web.app.close"}]}])");
  test::ChildProcess first(program, {}, Environment(LR"({"loadDelayMs": 120000})"));
  ASSERT_TRUE(first.started());
  auto ran = [&](std::wstring_view fragment) {
    return test::PumpUntil([&] { return PlaceOf(Scripts(), fragment) < Scripts().size(); }, 30s);
  };
  ASSERT_TRUE(ran(L"window.hk("));
  ASSERT_NE(Window(program), nullptr);
  PostMessageW(Window(program), WM_HOTKEY, kHotkey, MAKELPARAM(MOD_CONTROL | MOD_SHIFT, VK_F9));
  ASSERT_TRUE(ran(L"onFileDrop("));
  test::ChildProcess second(program, {L"C:\\Data\\handed.txt"}, Environment());
  EXPECT_EQ(second.WaitForExit(30s), std::optional<unsigned long>(0));
  // The page has heard all three by now and ends its load: a ceiling, kept
  // short since the fixture holds the input lock throughout.
  EXPECT_EQ(first.WaitForExit(90s), std::optional<unsigned long>(0));

  const std::vector<std::wstring> scripts = Scripts();
  const size_t endOfLoad = PlaceOf(scripts, Utf8ToWide(kEndOfLoad));
  ASSERT_LT(endOfLoad, scripts.size()) << "the load ended";
  for (const wchar_t* statement :
       {L"onFileDrop([\"C:\\\\a\\\\dropped.txt\"]);", L"onHotkey(7);", L"openFileByPath(\"C:\\\\Data\\\\handed.txt\");"}) {
    SCOPED_TRACE(WideToUtf8(statement));
    EXPECT_LT(PlaceOf(scripts, statement), endOfLoad);
    EXPECT_EQ(std::count_if(scripts.begin(), scripts.end(),
                            [&](const std::wstring& text) { return text.find(statement) != std::wstring::npos; }),
              1);
  }
  EXPECT_EQ(std::count_if(scripts.begin(), scripts.end(),
                          [](const std::wstring& text) { return text.find(Utf8ToWide(kEndOfLoad)) == 0; }),
            1);
  ExpectNoWaitRanOut();
}

// The page moves to an address whose answer takes minutes: what the host sends
// meanwhile waits to see which page comes, and no more of it than the bound.
// When the navigation ends without a page (a 204 comes instead), the newest
// reach the page still shown.
TEST_F(ReadyPageProgramTest, WhatWaitsForAPendingNavigationStaysWithinTheBound) {
  const std::filesystem::path program = Package();
  const std::string empty = "https://site.example/empty";
  WritePage(R"([{"match": "index.html", "steps": [)" + RegisterHotkey() + R"({"serve": ")" + empty +
            R"(", "args": {"status": 204}},
      {"navigate": "file:///second.html", "delayMs": 300000},)" +
            test::WaitScriptStep(kPause, 8000) + R"({"navigate": ")" + empty + R"("},)" +
            test::WaitScriptStep("onHotkey(", 8000) + R"({"post": "web.app.close"}]}])");
  test::ChildProcess child(program, {}, Environment());
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(test::PumpUntil(
      [&] { return !test::RecordLines(folder_.path() / L"record.jsonl", "pageNavigate").empty(); }, 30s));
  // The host hears of the navigation's start from the same loop, at once.
  test::PumpFor(500ms);
  HWND window = Window(program);
  ASSERT_NE(window, nullptr);
  const size_t sent = ShownDocument::kHeldHostStatements + 100;
  for (size_t i = 0; i < sent; ++i)
    PostMessageW(window, WM_HOTKEY, kHotkey, MAKELPARAM(MOD_CONTROL | MOD_SHIFT, VK_F9));
  EXPECT_EQ(child.WaitForExit(40s), std::optional<unsigned long>(0));

  const std::vector<std::wstring> scripts = Scripts();
  EXPECT_EQ(std::count_if(scripts.begin(), scripts.end(),
                          [](const std::wstring& text) { return text.find(L"onHotkey(7)") != std::wstring::npos; }),
            static_cast<ptrdiff_t>(ShownDocument::kHeldHostStatements));
  const std::wstring log = test::ProgramLog(folder_.path());
  const size_t bound = log.find(L"passed the bound");
  EXPECT_NE(bound, std::wstring::npos) << WideToUtf8(log);
  EXPECT_EQ(log.find(L"passed the bound", bound + 1), std::wstring::npos) << "one line for the document";
  ExpectNoWaitRanOut();
}

// The page leaves itself for another site's page while its own load still
// runs, so the engine ends that load as cancelled; whether that end comes
// before the next navigation's start or after it, on an engine with
// DOMContentLoaded or on the first one, nothing the host sends reaches the
// other site's page: not the end-of-load script of the load that was cut,
// nor a hotkey held for a page that was never ready.
TEST_F(ReadyPageProgramTest, NothingReachesTheNextSitesPageWhateverTheOrderOfACancelledLoadsEnd) {
  struct Row {
    const char* name;
    const wchar_t* limits;
    bool readyAtContent;  // the engine tells DOMContentLoaded
  };
  const Row rows[] = {
      {"cancelled end before the start", LR"({"loadDelayMs": 4000})", true},
      {"cancelled end after the start", LR"({"loadDelayMs": 4000, "cancelledCompletion": "afterStart"})", true},
      {"first engine, cancelled end before the start", LR"({"loadDelayMs": 4000, "versionCaps": {"ICoreWebView2": 1}})",
       false},
      {"first engine, cancelled end after the start",
       LR"({"loadDelayMs": 4000, "versionCaps": {"ICoreWebView2": 1}, "cancelledCompletion": "afterStart"})", false},
  };
  const std::filesystem::path program = Package();
  const std::string other = "https://site.example/other";
  WritePage(R"([{"match": "index.html", "at": "domContentLoaded", "steps": [)" + RegisterHotkey() +
            test::WaitScriptStep(kPause, 1500) + R"({"serve": ")" + other +
            R"(", "args": {"headers": {"Content-Type": "text/html"}, "body": "<title>Other</title>"}},
        {"navigate": ")" + other + R"("}]},
      {"match": "site.example", "at": "domContentLoaded", "steps": [{"navigate": "file:///second.html"}]},
      {"match": "second.html", "steps": [{"post": "web.app.close"}]}])");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::filesystem::remove(folder_.path() / L"record.jsonl");
    test::ChildProcess child(program, {}, Environment(row.limits));
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(test::PumpUntil([&] { return PlaceOf(Scripts(), L"window.hk(") < Scripts().size(); }, 30s));
    ASSERT_NE(Window(program), nullptr);
    PostMessageW(Window(program), WM_HOTKEY, kHotkey, MAKELPARAM(MOD_CONTROL | MOD_SHIFT, VK_F9));
    EXPECT_EQ(child.WaitForExit(40s), std::optional<unsigned long>(0));

    std::vector<std::wstring> endsOfLoad;
    bool hotkeyRan = false;
    for (const json::Value& line : test::RecordLines(folder_.path() / L"record.jsonl", "script")) {
      const std::wstring text = RecordMember(line, "text");
      const std::wstring document = RecordMember(line, "document");
      EXPECT_EQ(document.find(L"site.example"), std::wstring::npos) << WideToUtf8(text);
      if (text.find(Utf8ToWide(kEndOfLoad)) == 0) endsOfLoad.push_back(document);
      if (text.find(L"onHotkey(7)") != std::wstring::npos) {
        hotkeyRan = true;
        EXPECT_EQ(document, L"file:///index.html");
      }
    }
    EXPECT_EQ(endsOfLoad, std::vector<std::wstring>{L"file:///second.html"}) << "once, at the end of a whole load";
    EXPECT_EQ(hotkeyRan, row.readyAtContent) << "held for a page never ready, then dropped with it";
  }
}

// The page's request, posted without waiting for its reply.
std::string PostAtOnce(const std::string& request) {
  std::string escaped;
  for (char c : request) escaped += c == '"' ? std::string("\\\"") : std::string(1, c);
  return R"({"post": ")" + escaped + R"("})";
}

// Whoever starts a navigation, the page or the host for it, and whichever of a
// cancelled end and the next start comes first: what the host holds while it
// is pending (a dropped file, the replies to the page's requests) reaches no
// other site's page, and reaches the page still shown when the navigation
// brings no document.
TEST_F(ReadyPageProgramTest, WhatIsHeldForAPendingNavigationReachesNoOtherSitesPageWhateverStartedIt) {
  const std::string other = "https://site.example/other";
  const std::string serveOther =
      R"({"serve": ")" + other + R"(", "args": {"headers": {"Content-Type": "text/html"}, "body": "<title>Other</title>"}},)";
  // From the other site's page the program goes on to one of its own, and closes.
  const std::string onwards = R"({"match": "site.example", "steps": [{"navigate": "file:///second.html"}]},
      {"match": "second.html", "steps": [{"post": "web.app.close"}]}])";
  // The page moves to an address whose answer takes minutes; a file is
  // dropped on the window meanwhile; then the page moves to another site,
  // which cancels the slow navigation before it brought a document.
  const std::string dropWhileSlow = R"([{"match": "index.html", "steps": [)" + serveOther +
                                    R"({"navigate": "file:///second.html", "delayMs": 300000},)" +
                                    test::WaitScriptStep(kPause, 1500) +
                                    R"({"dropFiles": ["C:\\a\\dropped.txt"]}, {"navigate": ")" + other + R"("}]},)" +
                                    onwards;
  // During its load the page asks the bridge to move to another site, and at
  // once for data.
  const std::string navigateAndAsk =
      R"([{"match": "index.html", "at": "domContentLoaded", "steps": [)" + serveOther +
      PostAtOnce(R"({"type":"web.browser.navigate","url":")" + other + R"(","callbackId":"cbNav"})") + "," +
      PostAtOnce(R"({"type":"web.window.getTitle","callbackId":"cbTitle"})") + "]}," + onwards;
  // During its load the page asks the bridge to move to a part of itself.
  const std::string navigateToPart =
      R"([{"match": "index.html", "at": "domContentLoaded", "steps": [)" +
      PostAtOnce(R"({"type":"web.browser.navigate","url":"file:///index.html#part","callbackId":"cbPart"})") + "," +
      test::WaitScriptStep("window.cbPart(", 20000) + R"({"post": "web.app.close"}]}])";
  // The bridge's navigations come during the page's load, which they cancel.
  const wchar_t* const before = LR"({"loadDelayMs": 4000})";
  const wchar_t* const after = LR"({"loadDelayMs": 4000, "cancelledCompletion": "afterStart"})";
  struct Row {
    const char* name;
    const std::string& page;
    const wchar_t* limits;
    std::vector<std::wstring> reachNoPage;   // held, then dropped with the page that was left
    std::vector<std::wstring> reachThePage;  // once each, in the application's page shown
  };
  const Row rows[] = {
      {"a drop while the page's navigation is pending, its cancelled end before the next start", dropWhileSlow,
       nullptr, {L"onFileDrop("}, {}},
      {"a drop while the page's navigation is pending, its cancelled end after the next start", dropWhileSlow,
       LR"({"cancelledCompletion": "afterStart"})", {L"onFileDrop("}, {}},
      {"the bridge's navigation to another site, the cancelled end before its start", navigateAndAsk, before,
       {L"window.cbNav(", L"window.cbTitle("}, {}},
      {"the bridge's navigation to another site, the cancelled end after its start", navigateAndAsk, after,
       {L"window.cbNav(", L"window.cbTitle("}, {}},
      {"the bridge's navigation to a part of the page, the cancelled end before its start", navigateToPart, before,
       {}, {L"window.cbPart(true);"}},
      {"the bridge's navigation to a part of the page, the cancelled end after its start", navigateToPart, after, {},
       {L"window.cbPart(true);"}},
  };
  const std::filesystem::path program = Package();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::filesystem::remove(folder_.path() / L"record.jsonl");
    WritePage(row.page);
    test::ChildProcess child(program, {}, Environment(row.limits));
    ASSERT_TRUE(child.started());
    EXPECT_EQ(child.WaitForExit(60s), std::optional<unsigned long>(0));
    // What the row is about happened: the file was taken, the other site's page came.
    const std::filesystem::path record = folder_.path() / L"record.jsonl";
    if (&row.page == &dropWhileSlow) {
      const std::vector<json::Value> drops = test::RecordLines(record, "drop");
      ASSERT_EQ(drops.size(), 1u);
      EXPECT_NE(RecordMember(drops[0], "effect"), L"0");
    }
    const std::vector<json::Value> documents = test::RecordLines(record, "documentCreated");
    EXPECT_EQ(std::any_of(documents.begin(), documents.end(),
                          [](const json::Value& line) { return RecordMember(line, "uri").starts_with(L"https://site.example/"); }),
              &row.page != &navigateToPart);

    std::vector<std::wstring> reachedThePage;
    for (const json::Value& line : test::RecordLines(record, "script")) {
      const std::wstring text = RecordMember(line, "text");
      const std::wstring document = RecordMember(line, "document");
      EXPECT_EQ(document.find(L"site.example"), std::wstring::npos) << WideToUtf8(text);
      for (const std::wstring& held : row.reachNoPage)
        EXPECT_EQ(text.find(held), std::wstring::npos) << "in " << WideToUtf8(document);
      for (const std::wstring& reply : row.reachThePage) {
        if (text.find(reply) == std::wstring::npos) continue;
        reachedThePage.push_back(reply);
        EXPECT_EQ(document.rfind(L"file:///index.html", 0), 0u) << WideToUtf8(document);
      }
    }
    EXPECT_EQ(reachedThePage, row.reachThePage);
    ExpectNoWaitRanOut();
  }
}

}  // namespace
}  // namespace qh
