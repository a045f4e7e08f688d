// The packaged program's close, driven from outside on the stand-in engine:
// every road of the close with every kind of work running, what happens while
// closing waits for the engine, and the user data the engine held.
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/command_line.h"
#include "common/json.h"
#include "common/module_path.h"
#include "common/text.h"
#include "startup/instance_messages.h"
#include "startup/project_ids.h"
#include "support/app_user_state.h"
#include "support/child_process.h"
#include "support/exclusive_resource.h"
#include "support/fake_runtime.h"
#include "support/http_test_server.h"
#include "support/packaged_app.h"
#include "support/page_play.h"
#include "support/pump.h"
#include "support/scratch.h"
#include "support/standin_run.h"
#include "ui/tray_icon.h"

namespace qh {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test::RecordMember;
namespace fs = std::filesystem;

// The command a close must end: this test program, sleeping in a disabled test
// after telling its process id through the file that the variable names.
constexpr const wchar_t* kPidFileVariable = L"QH_CLOSE_TEST_PID_FILE";

TEST(CloseTestHelper, DISABLED_SleepsAndTellsItsId) {
  const std::wstring file = [] {
    wchar_t value[MAX_PATH] = {};
    GetEnvironmentVariableW(kPidFileVariable, value, MAX_PATH);
    return std::wstring(value);
  }();
  if (!file.empty()) std::ofstream(fs::path(file), std::ios::binary) << GetCurrentProcessId();
  std::this_thread::sleep_for(60s);
}

std::string Quoted(const std::string& text) { return json::Write(json::Value::String(text)); }
std::string Quoted(const std::wstring& text) { return json::Write(json::Value::String(std::wstring_view(text))); }

using test::RequestText;

// One step that posts the message and goes on: the shared test::PostStep waits for a reply.
std::string PostOnlyStep(const std::string& message) { return R"({"post": )" + Quoted(message) + "}"; }

bool ProcessAlive(DWORD id) {
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, id);
  if (!process) return false;
  const bool alive = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return alive;
}

using test::ProcessOf;

// The shown top-level windows of a process (of one class when asked).
std::vector<HWND> ShownWindowsOf(DWORD process, const wchar_t* windowClass = nullptr) {
  return test::TopWindowsOf(process, windowClass, test::Shown::Only);
}

constexpr const wchar_t* kDialogClass = L"#32770";
constexpr const wchar_t* kMenuWindowClass = L"#32768";

struct PackageOptions {
  bool trayIcon = false;
  bool deleteUserData = false;
  bool clearCache = false;
  bool saveAsDownloader = false;
  const char* popupAction = "1";
};

class ClosingProgramTest : public testing::Test {
public:
  // Each run in a folder of its own, so that one run's record, log and user
  // data never mix with the next.
  fs::path NewRun() {
    ++runs_;
    run_ = folder_.path() / (L"run" + std::to_wstring(runs_));
    fs::create_directories(run_);
    return run_;
  }

  fs::path Package(const PackageOptions& options) {
    auto flag = [](bool on) { return std::string(on ? "true" : "false"); };
    std::string json = test::ProjectJson(
        "Close test", guid_,
        R"("window":{"title":"Quill"},"ui":{"useTrayIcon":")" + flag(options.trayIcon) +
            R"("},"browser":{"contextmenu":"0","delUserDataFolder":")" + flag(options.deleteUserData) +
            R"(","clearCache":")" + flag(options.clearCache) + R"(","useSaveAsDownloader":")" +
            flag(options.saveAsDownloader) + R"("},"advanced":{"popupAction":")" + options.popupAction +
            R"(","minToTrayOnClose":"false","startupBehavior":"3"},"compiler":{"oneInstance":"True"},)");
    test::TestApplication app{
        json, {{L"index.html", "<title>Home</title><p>home</p>"}, {L"popup.html", "<title>Pop</title>"}}, {}};
    return test::PackTestApplication(run_ / L"package", L"close test.exe", app);
  }

  void WritePage(const std::vector<std::string>& steps, const std::string& more = {}) {
    std::string page = R"([{"match": "index.html", "webView": 0, "steps": [)";
    for (size_t i = 0; i < steps.size(); ++i) page += (i ? ",\n" : "\n") + steps[i];
    page += "]}" + more + "]";
    test::WritePageScript(run_, page);
  }

  // `hold`: the dialogs shown for real and left open; `refuse`: the shell's
  // openings that fail.
  std::vector<std::pair<std::wstring, std::wstring>> Environment(const std::wstring& hold = {},
                                                                 const std::wstring& refuse = {}) const {
    auto environment = test::StandinProgramEnvironment(run_);
    environment.emplace_back(kPidFileVariable, (run_ / L"command.pid").wstring());
    if (!hold.empty()) environment.emplace_back(L"QH_TEST_DIALOGS_HOLD", hold);
    if (!refuse.empty()) environment.emplace_back(L"QH_TEST_LAUNCH_REFUSE", refuse);
    return environment;
  }

  std::vector<json::Value> Lines(std::string_view event) const {
    return test::RecordLines(run_ / L"record.jsonl", event);
  }
  // Where the first line of `event` stands in the record; its end when none.
  size_t FirstLineOf(std::string_view event) const {
    std::ifstream file(run_ / L"record.jsonl");
    size_t index = 0;
    for (std::string line; std::getline(file, line); ++index)
      if (auto value = json::Parse(line); value && value->Find("event") && value->Find("event")->Text() == event)
        return index;
    return index;
  }
  std::wstring Log() const { return test::ProgramLog(run_); }
  bool Logged(std::wstring_view fragment) const { return Log().find(fragment) != std::wstring::npos; }

  // A statement the host ran in the page that holds both fragments.
  bool Ran(std::wstring_view start, std::wstring_view holding = {}) const {
    return test::ScriptsHolding(test::RecordScripts(run_ / L"record.jsonl"), start, holding) > 0;
  }

  HWND MainWindow(const fs::path& program) const {
    return test::MainWindowOf(program);
  }

  test::FakeRuntime runtime_;
  test::ScratchFolder folder_;
  std::wstring guid_ = NewGuidString();
  test::ScopedAppUserState userState_{guid_};
  int runs_ = 0;
  fs::path run_;
};

// --- Every road of the close with every kind of work running. ---

enum class Road { TitleBar, TrayExit, SecondInstance, EngineGone };

const char* NameOf(Road road) {
  switch (road) {
    case Road::TitleBar: return "title bar";
    case Road::TrayExit: return "tray Exit";
    case Road::SecondInstance: return "/CLOSE";
    case Road::EngineGone: return "engine gone";
  }
  return "";
}

struct Work {
  const char* name;
  // The page's steps, given the test's folder and the slow server's address.
  std::function<std::vector<std::string>(const fs::path& folder, const std::wstring& slowUrl)> steps;
  // The dialogs shown for real and left open.
  std::wstring hold;
  bool saveAsDownloader = false;
  // The work is seen running (and, for the save dialog, its question opened).
  std::function<bool(ClosingProgramTest&, DWORD process, const test::HttpTestServer&)> running;
  // The page's answer as the host ran it, when the browser is still there to take it.
  const wchar_t* replyStart = nullptr;
  const wchar_t* replyHolding = L"";
  // What the project asks of new windows and of the user data, and which of
  // the shell's openings fail.
  const char* popupAction = "1";
  bool deleteUserData = false;
  std::wstring refuseLaunch;
  // The engine hears the new-window event's outcome before its browser closes.
  bool newWindowBeforeClose = false;
};

class CloseRoadsTest : public ClosingProgramTest, public testing::WithParamInterface<Road> {
protected:
  // Posts a key to the tray's menu once it has opened: from nothing selected,
  // Up reaches the last item, Exit.
  void ChooseTrayExit(DWORD process) {
    const std::vector<HWND> trays = test::TopWindowsOf(process, ui::TrayIcon::kWindowClass);
    ASSERT_FALSE(trays.empty());
    const HWND tray = trays.front();
    PostMessageW(tray, ui::TrayIcon::kCallbackMessage, ui::TrayIcon::kIconId, WM_RBUTTONUP);
    std::vector<HWND> menus;
    ASSERT_TRUE(test::PumpUntil([&] { return !(menus = ShownWindowsOf(process, kMenuWindowClass)).empty(); }, 10s));
    PostMessageW(menus[0], WM_KEYDOWN, VK_UP, 1);
    PostMessageW(menus[0], WM_KEYDOWN, VK_RETURN, 1);
  }
};

std::vector<Work> Works() {
  auto logged = [](std::wstring fragment) {
    return [fragment](ClosingProgramTest& test, DWORD, const test::HttpTestServer&) {
      return test.Log().find(fragment) != std::wstring::npos;
    };
  };
  return {
      {"nothing", [](const fs::path&, const std::wstring&) { return std::vector<std::string>{}; }, L"", false,
       [](ClosingProgramTest& test, DWORD, const test::HttpTestServer&) {
         return !test.Lines("navigationCompleted").empty();
       }},
      // The command and the transfer end by the workers' own cancel (their job, their handles).
      {"a command",
       [](const fs::path&, const std::wstring&) {
         const std::wstring command = QuoteCommandLineArgument(RunningExecutablePath()) +
                                      L" --gtest_also_run_disabled_tests"
                                      L" --gtest_filter=CloseTestHelper.DISABLED_SleepsAndTellsItsId";
         return std::vector<std::string>{PostOnlyStep(RequestText("web.shell.command", "cmd", {{"command", command}}))};
       },
       L"", false,
       [](ClosingProgramTest& test, DWORD, const test::HttpTestServer&) {
         return fs::exists(test.run_ / L"command.pid") && fs::file_size(test.run_ / L"command.pid") > 0;
       },
       L"window.cmd(", L"cancelled"},
      {"a trickling transfer",
       [](const fs::path&, const std::wstring& slowUrl) {
         return std::vector<std::string>{
             R"({"post": )" +
             Quoted(R"({"type":"web.files.fetchToBase64","callbackId":"net","timeout":600000,"url":)" +
                    Quoted(slowUrl) + "}") +
             "}"};
       },
       L"", false,
       [](ClosingProgramTest&, DWORD, const test::HttpTestServer& server) { return !server.requests().empty(); },
       L"window.net(", L"cancelled"},
      {"a prompt",
       [](const fs::path&, const std::wstring&) {
         return std::vector<std::string>{PostOnlyStep(RequestText("web.dialogs.prompt", "p", {{"message", L"Name?"}}))};
       },
       L"MODALFORM:", false, logged(L"MODALFORM:"), L"window.p(", L"\"button\":\"cancel\""},
      {"the save dialog's overwrite question",
       [](const fs::path& folder, const std::wstring&) {
         const fs::path existing = folder / L"existing.txt";
         std::ofstream(existing, std::ios::binary) << "kept";
         return std::vector<std::string>{
             PostOnlyStep(RequestText("web.dialogs.saveFile", "s", {{"fileName", existing.wstring()}}))};
       },
       L"SAVEDIALOG:", false,
       // Save pressed on the dialog: the question whether to replace the file opens over it.
       [pressed = std::make_shared<bool>(false)](ClosingProgramTest&, DWORD process, const test::HttpTestServer&) {
         std::vector<HWND> dialogs = ShownWindowsOf(process, kDialogClass);
         if (dialogs.size() == 1 && IsWindowEnabled(dialogs[0]) && !*pressed) {
           test::PumpFor(500ms);
           PostMessageW(dialogs[0], WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                        reinterpret_cast<LPARAM>(GetDlgItem(dialogs[0], IDOK)));
           *pressed = true;
         }
         return dialogs.size() >= 2;
       },
       L"window.s(", L"(\"\")"},
      {"the download's overwrite question",
       [](const fs::path& folder, const std::wstring&) {
         std::ofstream(folder / L"taken.txt", std::ios::binary) << "kept";
         return std::vector<std::string>{PostOnlyStep(RequestText(
             "web.files.download", "d",
             {{"data", L"aGk="}, {"filename", L"taken.txt"}, {"path", folder.wstring()}}))};
       },
       L"MESSAGEBOX: Confirm", false, logged(L"MESSAGEBOX: Confirm"), L"window.d(", L"file exists"},
      {"the download's Save-As question",
       [](const fs::path&, const std::wstring&) {
         return std::vector<std::string>{
             R"({"raise": "DownloadStarting", "args": {"uri": "https://example.org/f.zip", "resultFilePath": "C:\\Down\\f.zip"}})"};
       },
       L"SAVEDIALOG: Save File As", true, logged(L"SAVEDIALOG: Save File As")},
      // The shell cannot open the address in the default browser; the close
      // frees the browsers, so it must come after the event has returned.
      {"the error box of the new-window event",
       [](const fs::path&, const std::wstring&) {
         return std::vector<std::string>{
             R"({"raise": "NewWindowRequested", "args": {"uri": "https://example.org/opens-nowhere"}})"};
       },
       L"MESSAGEBOX: Debug: Error opening URL", false, logged(L"MESSAGEBOX: Debug: Error opening URL"), nullptr, L"",
       "4", true, L"opens-nowhere", true},
  };
}

// Each close ends within seconds, with the work cancelled rather than waited
// out: the page hears of the cancel where its browser is still there, and the
// command's process is gone.
TEST_P(CloseRoadsTest, TheCloseCancelsWhatRunsAndEndsPromptly) {
  const Road road = GetParam();
  test::HttpTestServer server{{{"/slow", {200, "OK", "text/plain", "", test::HttpAnswer::Kind::Trickle}}}};
  ASSERT_TRUE(server.started());
  for (const Work& work : Works()) {
    SCOPED_TRACE(work.name);
    // The tray's menu is opened and driven by keys: another program's open
    // menu or keys would end it first. Held for the row, so that no wait for
    // it counts in the close's time.
    std::optional<test::ExclusiveInput> input;
    if (road == Road::TrayExit) input.emplace();
    const fs::path folder = NewRun();
    std::vector<std::string> steps = work.steps(folder, server.Url("/slow"));
    const fs::path underWay = folder / L"work under way";
    if (road == Road::EngineGone) {
      // The engine ends once the work is under way, which the test sees.
      steps.push_back(R"({"waitFile": )" + Quoted(underWay.wstring()) + R"(, "timeoutMs": 60000})");
      steps.push_back(R"({"raise": "BrowserProcessExited", "args": {"kind": 1}})");
    }
    WritePage(steps);
    const fs::path program = Package({.trayIcon = road == Road::TrayExit,
                                      .deleteUserData = work.deleteUserData,
                                      .saveAsDownloader = work.saveAsDownloader,
                                      .popupAction = work.popupAction});
    test::ChildProcess child(program, {}, Environment(work.hold, work.refuseLaunch));
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(test::PumpUntil([&] { return !Lines("navigationCompleted").empty(); }, 30s));
    HWND window = MainWindow(program);
    ASSERT_NE(window, nullptr);
    const DWORD process = ProcessOf(window);
    ASSERT_TRUE(test::PumpUntil([&] { return work.running(*this, process, server); }, 60s)) << WideToUtf8(Log());
    test::PumpFor(300ms);
    if (road == Road::EngineGone) std::ofstream(underWay).put('x');

    Clock::time_point asked = Clock::now();
    std::unique_ptr<test::ChildProcess> second;
    switch (road) {
      case Road::TitleBar: PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0); break;
      case Road::TrayExit: ChooseTrayExit(process); break;
      case Road::SecondInstance:
        second = std::make_unique<test::ChildProcess>(program, std::vector<std::wstring>{L"/CLOSE"}, Environment());
        break;
      case Road::EngineGone:
        ASSERT_TRUE(test::PumpUntil([&] { return Logged(L"the browser process has ended"); }, 60s));
        asked = Clock::now();
        break;
    }
    EXPECT_EQ(child.WaitForExit(60s), std::optional<unsigned long>(0));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked);
    // Below the half minute that waiting the work out would take, with room
    // for a busy machine.
    EXPECT_LT(took, 15s) << took.count() << " ms";
    std::printf("%s, %s: closed in %lld ms\n", NameOf(road), work.name, static_cast<long long>(took.count()));
    const std::wstring log = Log();
    EXPECT_EQ(log.find(L"did not finish in time"), std::wstring::npos) << WideToUtf8(log);
    if (work.replyStart && road != Road::EngineGone) {
      EXPECT_TRUE(Ran(work.replyStart, work.replyHolding)) << WideToUtf8(log);
    }
    if (work.newWindowBeforeClose) {
      ASSERT_FALSE(Lines("newWindow").empty());
      ASSERT_FALSE(Lines("close").empty());
      EXPECT_LT(FirstLineOf("newWindow"), FirstLineOf("close"));
    }
    if (work.saveAsDownloader) {
      const std::vector<json::Value> downloads = Lines("download");
      ASSERT_EQ(downloads.size(), 1u);
      EXPECT_EQ(RecordMember(downloads[0], "cancel"), L"true");
    }
    if (fs::exists(folder / L"command.pid")) {
      std::ifstream pidFile(folder / L"command.pid");
      DWORD pid = 0;
      pidFile >> pid;
      ASSERT_NE(pid, 0u);
      EXPECT_FALSE(ProcessAlive(pid));
      if (HANDLE left = OpenProcess(PROCESS_TERMINATE, FALSE, pid)) {
        TerminateProcess(left, 1);
        CloseHandle(left);
      }
    }
    if (second) second->WaitForExit(20s);
  }
}

INSTANTIATE_TEST_SUITE_P(Roads, CloseRoadsTest,
                         testing::Values(Road::TitleBar, Road::TrayExit, Road::SecondInstance, Road::EngineGone),
                         [](const testing::TestParamInfo<Road>& info) {
                           std::string name = NameOf(info.param);
                           std::erase_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
                           return name;
                         });

// --- What reaches the window while closing waits for the engine. ---

// The window never shows again: not for the tray, a balloon, the restore or
// activation message, nor a second instance's hand-over, which it answers as
// not taken (the second instance then starts in its place).
TEST_F(ClosingProgramTest, NothingShowsTheWindowWhileClosingWaitsForTheEngine) {
  struct Case {
    const char* name;
    PackageOptions options;
  };
  const Case cases[] = {
      {"deleting the user data", {.trayIcon = true, .deleteUserData = true}},
      {"clearing the cache", {.trayIcon = true, .clearCache = true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewRun();
    WritePage({});
    const fs::path program = Package(c.options);
    test::ChildProcess child(program, {}, Environment());
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(test::PumpUntil([&] { return !Lines("navigationCompleted").empty(); }, 30s));
    HWND window = MainWindow(program);
    ASSERT_NE(window, nullptr);
    const DWORD process = ProcessOf(window);
    const std::vector<HWND> trays = test::TopWindowsOf(process, ui::TrayIcon::kWindowClass);
    ASSERT_FALSE(trays.empty());
    const HWND tray = trays.front();

    // Queued behind the close, so each arrives while it waits.
    PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    PostMessageW(tray, ui::TrayIcon::kCallbackMessage, ui::TrayIcon::kIconId, WM_LBUTTONDBLCLK);
    PostMessageW(window, WM_QH_RESTORE_WINDOW, 0, 0x405 /* a balloon clicked */);
    PostMessageW(window, WM_QH_RESTORE_WINDOW, 0, 0);
    PostMessageW(window, WM_QH_ACTIVATE_INSTANCE, 0, 0);
    ASSERT_TRUE(test::PumpUntil([&] { return !IsWindowVisible(window); }, 10s));
    DWORD_PTR handOverAnswer = 1;
    // Sent after the file: an activation that finds the window gone is not taken either.
    bool activationTaken = true;
    std::thread handOver([window, &handOverAnswer, &activationTaken] {
      const std::wstring path = L"C:\\late.txt";
      COPYDATASTRUCT data{kCopyDataFileTag, static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t)),
                          const_cast<wchar_t*>(path.c_str())};
      SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, 10000,
                          &handOverAnswer);
      DWORD_PTR answer = 0;
      activationTaken =
          SendMessageTimeoutW(window, WM_QH_ACTIVATE_INSTANCE, 0, 0, SMTO_ABORTIFHUNG, 10000, &answer) && answer;
    });
    bool shown = false;
    while (child.Running()) {
      if (!ShownWindowsOf(process).empty()) shown = true;
      std::this_thread::sleep_for(5ms);
    }
    handOver.join();
    EXPECT_EQ(child.WaitForExit(20s), std::optional<unsigned long>(0));
    EXPECT_FALSE(shown);
    const std::wstring log = Log();
    // The path is written as page text: its backslash doubled.
    EXPECT_NE(log.find(L"the hand-over of C:\\\\late.txt is not taken"), std::wstring::npos) << WideToUtf8(log);
    EXPECT_EQ(handOverAnswer, 0u);
    EXPECT_FALSE(activationTaken) << "a second instance would count its plain start as taken";
    EXPECT_FALSE(Ran(L"openFileByPath("));
    EXPECT_FALSE(Ran(L"onNotificationClick"));
  }
}

// --- The user data, never deleted under a running engine. ---

// A pop-up's browser keeps the engine's process after the main one has gone,
// and a close before the main browser has come finds its creation under way:
// the folder goes once the engine has ended, or, left, at the next start
// before the engine takes it again.
TEST_F(ClosingProgramTest, UserDataGoAfterTheEngineEndsOrAtTheNextStart) {
  struct Case {
    const char* name;
    bool popup;
  };
  for (const Case& c : {Case{"a pop-up open", true}, Case{"closed before the browser came", false}}) {
    SCOPED_TRACE(c.name);
    NewRun();
    WritePage(c.popup ? std::vector<std::string>{R"({"raise": "NewWindowRequested", "args": {"uri": "file:///popup.html"}})"}
                      : std::vector<std::string>{});
    const fs::path program = Package({.deleteUserData = true, .popupAction = "5"});
    test::ChildProcess child(program, {}, Environment());
    ASSERT_TRUE(child.started());
    HWND window = nullptr;
    if (c.popup) {
      ASSERT_TRUE(test::PumpUntil(
          [&] {
            for (const json::Value& line : Lines("navigationCompleted"))
              if (RecordMember(line, "webView") == L"1") return true;
            return false;
          },
          30s));
      window = MainWindow(program);
    } else {
      ASSERT_TRUE(test::PumpUntil([&] { return (window = MainWindow(program)) != nullptr; }, 30s));
    }
    ASSERT_NE(window, nullptr);
    PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(child.WaitForExit(30s), std::optional<unsigned long>(0));
    const std::vector<json::Value> environment = Lines("environment");
    ASSERT_FALSE(environment.empty());
    if (!c.popup) EXPECT_TRUE(Lines("navigationCompleted").empty());
    const fs::path userData = RecordMember(environment[0], "userDataFolder");
    const fs::path mark = userData.wstring() + L".delete-at-start";
    std::printf("%s: the user data %s\n", c.name, fs::exists(userData) ? "left to the next start" : "gone at close");
    if (!fs::exists(userData)) {
      EXPECT_FALSE(fs::exists(mark));
      continue;
    }
    // Left to the next start, which removes it before its engine starts.
    ASSERT_TRUE(fs::exists(mark));
    std::ofstream(userData / L"left.txt", std::ios::binary) << "left";
    const size_t loadedBefore = Lines("navigationCompleted").size();
    test::ChildProcess next(program, {}, Environment());
    ASSERT_TRUE(next.started());
    ASSERT_TRUE(test::PumpUntil([&] { return Lines("navigationCompleted").size() > loadedBefore && MainWindow(program); }, 30s));
    EXPECT_FALSE(fs::exists(userData / L"left.txt"));
    EXPECT_FALSE(fs::exists(mark));
    PostMessageW(MainWindow(program), WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(next.WaitForExit(30s), std::optional<unsigned long>(0));
  }
}

}  // namespace
}  // namespace qh
