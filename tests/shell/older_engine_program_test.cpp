// The packaged program on engines that lack the newer web view versions: the
// main window and a pop-up still show their pages and pictures, the bridge
// still answers, and no file address reaches another machine.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/json.h"
#include "common/text.h"
#include "startup/project_ids.h"
#include "support/app_user_state.h"
#include "support/child_process.h"
#include "support/fake_runtime.h"
#include "support/packaged_app.h"
#include "support/pump.h"
#include "support/scratch.h"
#include "support/standin_run.h"

namespace qh {
namespace {

using namespace std::chrono_literals;
using test::RecordMember;

// The length of this byte string is the length expected for the picture's answer in both web
// views.
const std::string kPicture = "\x89PNG\r\n\x1A\n-picture-";
// Each address carries a host part, with the scheme and host in mixed case; each must come back
// from the host as 404 with length 0, in both windows.
constexpr const char* kHostAddresses[] = {"file://server/share/x.png", "FILE://SERVER/Share/y.html",
                                          "File://Server.example/z.js"};

// One engine variant per instantiation of the suite; its name also becomes the test's name.
struct EngineCase {
  const char* name;
  const wchar_t* limits;  // QUILLHAVEN_STANDIN_LIMITS; empty for the newest engine
  // True in the instantiation for cases 21, 2 and first; the log must then hold the source-kinds
  // fallback line, and must not hold it otherwise.
  bool filterFallsBack;
};

class OlderEngineProgramTest : public testing::TestWithParam<EngineCase> {
protected:
  // The title "Older" set here is what the bridge's getTitle reply must carry.
  std::filesystem::path Package() {
    std::string json =
        test::ProjectJson("Older engine", guid_, R"("window":{"title":"Older"},"advanced":{"popupAction":"5"},)");
    test::TestApplication app{json,
                              {{L"index.html", "<title>Home</title><p>home</p>"},
                               {L"popup.html", "<title>Popped</title><p>pop-up</p>"},
                               {L"img/logo.png", kPicture}},
                              {}};
    return test::PackTestApplication(folder_.path() / L"package", L"older engine.exe", app);
  }

  // Record lines of one event, kept only for the given web view index.
  std::vector<json::Value> LinesOf(std::string_view event, int webView) const {
    return test::RecordLinesOf(folder_.path() / L"record.jsonl", event, webView);
  }

  // Each address the web view asked the host for, with the status and length of its answer.
  std::vector<std::wstring> Answers(int webView) const {
    std::vector<std::wstring> answers;
    for (const json::Value& line : LinesOf("resource", webView))
      answers.push_back(RecordMember(line, "uri") + L" " + RecordMember(line, "source") + L" " +
                        RecordMember(line, "status") + L" " + RecordMember(line, "length"));
    return answers;
  }

  test::FakeRuntime runtime_;
  test::ScratchFolder folder_;
  std::wstring guid_ = NewGuidString();
  // Built from guid_, so guid_ must stay declared above this member; members are initialised in
  // declaration order.
  test::ScopedAppUserState userState_{guid_};
};

TEST_P(OlderEngineProgramTest, ServesPagesPicturesAndTheBridgeAndRefusesOtherMachines) {
  std::string hostSteps;
  // Each step ends in a comma so it can be spliced ahead of the next step in both pages' arrays;
  // the same three requests go to the main window and to the pop-up.
  for (const char* uri : kHostAddresses)
    hostSteps += R"({"raise": "WebResourceRequested", "args": {"uri": ")" + std::string(uri) + R"("}},)";
  // Web view 0 is the main window's; the pop-up's browser is the next.
  test::WritePageScript(folder_.path(), R"page([
    {"match": "index.html", "webView": 0, "steps": [
      {"raise": "WebResourceRequested", "args": {"uri": "file:///img/logo.png"}},)page" + hostSteps + R"page(
      {"post": "{\"type\":\"web.window.getTitle\",\"callbackId\":\"cb1\"}"},
      {"waitScript": "window.cb1(", "timeoutMs": 10000},
      {"raise": "NewWindowRequested", "args": {"uri": "file:///popup.html"}}
    ]},
    {"match": "popup.html", "webView": 1, "steps": [
      {"raise": "WebResourceRequested", "args": {"uri": "file:///img/logo.png"}},)page" + hostSteps + R"page(
      {"raise": "WindowCloseRequested", "args": {}}
    ]}
  ])page");
  auto program = Package();
  auto environment = test::StandinProgramEnvironment(folder_.path());
  if (*GetParam().limits) environment.emplace_back(L"QUILLHAVEN_STANDIN_LIMITS", GetParam().limits);
  test::ChildProcess child(program, {}, environment);
  ASSERT_TRUE(child.started());
  // The pop-up's close record means its whole script, including its requests, has run; EXPECT
  // rather than ASSERT still lets the main window be closed and the process reaped.
  EXPECT_TRUE(test::PumpUntil([&] { return !LinesOf("close", 1).empty(); }, 30s));
  HWND window = test::MainWindowOf(program);
  ASSERT_NE(window, nullptr);
  PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(child.WaitForExit(30s), std::optional<unsigned long>(0));

  // The picture is answered by the host with status 200 and its full length.
  const std::wstring picture = L"file:///img/logo.png host 200 " + std::to_wstring(kPicture.size());
  std::vector<std::wstring> refused;
  // Refused addresses are expected echoed exactly as requested, in request order.
  for (const char* uri : kHostAddresses) refused.push_back(Utf8ToWide(uri) + L" host 404 0");
  // 30 is the byte count of index.html's content; the page comes first, then the picture, then the
  // refusals.
  std::vector<std::wstring> main = {L"file:///index.html host 200 30", picture};
  main.insert(main.end(), refused.begin(), refused.end());
  EXPECT_EQ(Answers(0), main);
  // 34 is the byte count of popup.html's content, so the pop-up got its own page and not the main
  // one.
  std::vector<std::wstring> popup = {L"file:///popup.html host 200 34", picture};
  popup.insert(popup.end(), refused.begin(), refused.end());
  EXPECT_EQ(Answers(1), popup);

  std::vector<std::wstring> replies;
  for (const json::Value& line : LinesOf("script", 0)) replies.push_back(RecordMember(line, "text"));
  // Exactly one reply to cb1, in the main window's web view, carrying the project's title.
  EXPECT_EQ(std::count(replies.begin(), replies.end(), L"window.cb1(\"Older\");"), 1);
  std::wstring log = test::ProgramLog(folder_.path());
  EXPECT_EQ(log.find(L"no filter by request source kinds") != std::wstring::npos, GetParam().filterFallsBack);
  // No engine version may fail to take the resource filter, whether or not it fell back.
  EXPECT_EQ(log.find(L"ERROR: The engine took no resource filter"), std::wstring::npos);
  // The all-capitals address must still be logged as lying on another machine.
  EXPECT_NE(log.find(L"ERROR: File not found: FILE://SERVER/Share/y.html (addresses on another machine"),
            std::wstring::npos);
}

// The last: every interface the browser is made of at its first version.
INSTANTIATE_TEST_SUITE_P(
    WebViewVersions, OlderEngineProgramTest,
    testing::Values(EngineCase{"newest", L"", false},
                    EngineCase{"22", LR"({"versionCaps": {"ICoreWebView2": 22}})", false},
                    EngineCase{"21", LR"({"versionCaps": {"ICoreWebView2": 21}})", true},
                    EngineCase{"2", LR"({"versionCaps": {"ICoreWebView2": 2}})", true},
                    EngineCase{"first", LR"({"versionCaps": {"ICoreWebView2": 1, "ICoreWebView2Controller": 1,
                                                              "ICoreWebView2Settings": 1,
                                                              "ICoreWebView2Environment": 1}})",
                               true}),
    [](const testing::TestParamInfo<EngineCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qh
