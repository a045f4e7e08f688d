#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <future>
#include <thread>

#include "common/path_text.h"
#include "common/text.h"
#include "common/text_file.h"
#include "common/unique_handle.h"
#include "startup/app_instance.h"
#include "startup/instance_control.h"
#include "startup/instance_handover.h"
#include "startup/instance_messages.h"
#include "shell/rules/window_statements.h"
#include "startup/project_ids.h"
#include "support/app_user_state.h"
#include "support/child_process.h"
#include "support/fake_runtime.h"
#include "support/packaged_app.h"
#include "support/page_play.h"
#include "support/pump.h"
#include "support/scratch.h"
#include "support/standin_run.h"

namespace qh {
namespace {

using namespace std::chrono_literals;
using test::ChildProcess;

// The one-instance lock as a first instance holds it, on a thread of its own so
// that it can be let go of either way: released, or abandoned by a thread that
// ends still owning it, as a process that ends does.
class HeldLock {
public:
  explicit HeldLock(const std::wstring& name) {
    std::promise<bool> held;
    std::future<bool> isHeld = held.get_future();
    thread_ = std::thread([name, held = std::move(held), letGo = letGo_.get_future()]() mutable {
      UniqueHandle mutex(CreateMutexW(nullptr, TRUE, name.c_str()));
      held.set_value(mutex && GetLastError() != ERROR_ALREADY_EXISTS);
      if (letGo.get() && mutex) ReleaseMutex(mutex.get());
    });
    EXPECT_TRUE(isHeld.get());
  }
  ~HeldLock() { Release(); }

  void Release() { LetGo(true); }
  void Abandon() { LetGo(false); }

private:
  void LetGo(bool release) {
    if (!thread_.joinable()) return;
    letGo_.set_value(release);
    thread_.join();
  }

  std::promise<bool> letGo_;
  std::thread thread_;
};

// Stands for the main window of another instance: it comes and goes when the
// test says, and records what reaches it. It answers files and activations as
// an open window does, or the first few as a closing one does.
class FakeMainWindow {
public:
  struct Received {
    UINT message;
    std::wstring path;  // of a copy-data message
  };

  explicit FakeMainWindow(std::wstring windowClass) : windowClass_(std::move(windowClass)) {
    WNDCLASSEXW windowType{sizeof(windowType)};
    windowType.lpfnWndProc = Procedure;
    windowType.hInstance = GetModuleHandleW(nullptr);
    windowType.lpszClassName = windowClass_.c_str();
    EXPECT_NE(RegisterClassExW(&windowType), 0);
  }

  ~FakeMainWindow() {
    EndWindow();
    UnregisterClassW(windowClass_.c_str(), GetModuleHandleW(nullptr));
  }

  // The window answers the first `notTaken` files and activations as a
  // closing window does; `refused`: every file as one that another site's page
  // would never get.
  void MakeWindow(int notTaken = 0, bool refused = false) {
    notTaken_ = notTaken;
    refused_ = refused;
    window_ = CreateWindowExW(0, windowClass_.c_str(), L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                              GetModuleHandleW(nullptr), this);
    EXPECT_NE(window_, nullptr);
  }

  void EndWindow() {
    if (window_) DestroyWindow(window_);
    window_ = nullptr;
  }

  const std::vector<Received>& received() const { return received_; }

private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      auto* self = static_cast<FakeMainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<FakeMainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
      case WM_QH_CLOSE_INSTANCE:
        self->received_.push_back({message, {}});
        return 0;
      case WM_QH_ACTIVATE_INSTANCE:
        self->received_.push_back({message, {}});
        return self->Answer();
      case WM_COPYDATA:
        self->received_.push_back({message, FilePathFromCopyData(*reinterpret_cast<const COPYDATASTRUCT*>(lParam))});
        return self->refused_ ? kHandOverRefused : self->Answer();
      default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
  }

  LRESULT Answer() {
    if (notTaken_ <= 0) return 1;
    --notTaken_;
    return 0;
  }

  std::wstring windowClass_;
  HWND window_ = nullptr;
  int notTaken_ = 0;
  bool refused_ = false;
  std::vector<Received> received_;
};

// Stands for a first instance that holds the one-instance lock but has not made
// its main window yet (a start that takes a while), or whose window is closing.
class StartingFirstInstance : public FakeMainWindow {
public:
  StartingFirstInstance(const std::wstring& mutexName, std::wstring windowClass)
      : FakeMainWindow(std::move(windowClass)), lock_(mutexName) {}

  // The window goes before the lock, as a closing instance's does.
  ~StartingFirstInstance() { EndWindow(); }

  HeldLock& lock() { return lock_; }

private:
  HeldLock lock_;
};

// The command line a restart gives the new instance.
const std::vector<std::wstring> kRestartArgs = {L"--STYLE", L"HARBOUR MIST", L"--URL", L"file:///index.html"};

// Runs the real program, packaged with the packer: a first instance with a
// window, then second instances that hand their request over and end.
class WaitingForTheLock;

class HandOverProcessTest : public testing::Test {
protected:
  void SetUp() override {
    guid_ = state_.guid();
    Package("True");
  }

  // A program that deletes its user data at close keeps its window, closing,
  // until the engine has let go of them.
  void Package(const std::string& oneInstance, bool deleteUserData = false) {
    // The paths go to the application's own page only: it needs a home page.
    std::string json = test::ProjectJson(
        "Hand-over test", guid_,
        R"("window":{"width":"900","height":"500","title":"Hand-over test"},"browser":{"delUserDataFolder":")" +
            std::string(deleteUserData ? "true" : "false") + R"("},"compiler":{"oneInstance":")" + oneInstance +
            R"("},)");
    program_ = test::PackTestApplication(folder_.path() / L"package", L"handover.exe", {json});
  }

  using Environment = std::vector<std::pair<std::wstring, std::wstring>>;

  // `launchSeam` false: the program starts programs itself, as a restart must.
  // `more`: variables added to the program's environment.
  std::unique_ptr<ChildProcess> Start(const std::wstring& logName, const std::vector<std::wstring>& args,
                                      bool launchSeam = true, const Environment& more = {}) {
    return StartProgram(program_, logName, args, launchSeam, more);
  }

  std::unique_ptr<ChildProcess> StartProgram(const std::filesystem::path& program, const std::wstring& logName,
                                             const std::vector<std::wstring>& args, bool launchSeam = true,
                                             const Environment& more = {}) {
    // A log of each instance's own; a page script only where the test wrote one.
    Environment environment = test::StandinProgramEnvironment(folder_.path());
    if (!launchSeam) std::erase_if(environment, [](const auto& variable) { return variable.first == L"QH_TEST_LAUNCH"; });
    environment.insert(environment.end(), more.begin(), more.end());
    environment.emplace_back(L"QH_LOG_FILE", (folder_.path() / logName).wstring());
    if (!std::filesystem::exists(test::PageScriptOf(folder_.path())))
      std::erase_if(environment, [](const auto& variable) { return variable.first == L"QUILLHAVEN_STANDIN_SCRIPT"; });
    auto child = std::make_unique<ChildProcess>(program, args, environment);
    EXPECT_TRUE(child->started());
    return child;
  }

  // Every page, once loaded, asks for the command line its program was started
  // with, as a page that opens the files it was started with does.
  void AskForTheCommandLine() {
    const std::string steps = test::PostStep(test::RequestText("web.app.getCmdArgs", "cbArgs"));
    test::WritePageScript(folder_.path(), test::PageScript({test::PageEntry("index.html", steps)}));
  }

  // Whether a page was told, among its program's arguments, the text holding
  // `fragment` (as the reply writes it: backslashes doubled).
  bool PageGotArgument(const std::wstring& fragment) const {
    for (const std::wstring& text : test::RecordScripts(folder_.path() / L"record.jsonl"))
      if (text.starts_with(L"window.cbArgs(") && text.find(fragment) != std::wstring::npos) return true;
    return false;
  }

  std::wstring Log(const std::wstring& logName) const {
    return ReadTextFile(folder_.path() / logName).value_or(L"");
  }

  bool WaitForLog(const std::wstring& logName, const std::wstring& fragment) const {
    return test::PumpUntil([&] { return Log(logName).find(fragment) != std::wstring::npos; }, 15s);
  }

  // Whether the page was given the path, as the engine's record shows.
  bool PageOpened(const std::wstring& path) const {
    return test::HasScript(test::RecordScripts(folder_.path() / L"record.jsonl"), OpenFileByPathStatement(path));
  }

  bool WaitForPageToOpen(const std::wstring& path) const {
    return test::PumpUntil([&] { return PageOpened(path); }, 15s);
  }

  // With the first's page loaded, hands its window the file on which the page
  // restarts the program, and waits until `second` took the lock the restart
  // let go.
  void RestartWhileTheSecondWaits(WaitingForTheLock& second);

  HWND WaitForFirstWindow() {
    HWND window = nullptr;
    test::PumpUntil([&] { return (window = test::MainWindowOf(program_)) != nullptr; }, 15s);
    return window;
  }

  // A second instance must end by itself, with exit code 0.
  void RunSecond(const std::wstring& logName, const std::vector<std::wstring>& args) {
    auto second = Start(logName, args);
    EXPECT_EQ(second->WaitForExit(15s), std::optional<unsigned long>(0));
  }

  // The first instance's main window starts the engine: without one installed
  // it would end at the install prompt.
  test::ScopedAppUserState state_{NewGuidString()};
  test::FakeRuntime runtime_;
  test::ScratchFolder folder_;
  std::wstring guid_;
  std::filesystem::path program_;
};

TEST_F(HandOverProcessTest, SecondInstancesHandTheirRequestsToTheFirst) {
  auto first = Start(L"first.log", {});
  ASSERT_NE(WaitForFirstWindow(), nullptr);

  RunSecond(L"second-path.log", {L"relative\\doc.txt"});
  EXPECT_TRUE(WaitForPageToOpen(AbsolutePath(L"relative\\doc.txt").wstring()));

  // An option, an empty argument, then a path of ten characters.
  RunSecond(L"second-options.log", {L"-x", L"", L"C:\\a\\b.txt"});
  EXPECT_TRUE(WaitForPageToOpen(L"C:\\a\\b.txt"));

  RunSecond(L"second-activate.log", {L"--only", L"-options"});
  EXPECT_TRUE(WaitForLog(L"first.log", L"WMActivateInstance"));

  RunSecond(L"second-close.log", {L"/CLOSE", L"C:\\ignored.txt"});
  EXPECT_TRUE(WaitForLog(L"first.log", L"WMCloseInstance"));
  EXPECT_EQ(first->WaitForExit(15s), std::optional<unsigned long>(0));
  EXPECT_FALSE(PageOpened(L"C:\\ignored.txt"));
}

// A file the running window refuses for good is given up at once: asked
// again, it would be refused until the bound, one message and log line a try.
TEST_F(HandOverProcessTest, AFileTheRunningWindowRefusesIsAskedForOnce) {
  StartingFirstInstance first(SingleInstanceMutexName(guid_), BuildAppInstanceIdFor(program_.wstring()));
  first.MakeWindow(0, true);
  auto second = Start(L"second.log", {L"C:\\refused\\doc.txt"});
  // The window answers only while this thread reads its messages.
  ASSERT_TRUE(test::PumpUntil([&] { return !second->Running(); }, 60s));
  EXPECT_EQ(second->WaitForExit(1s), std::optional<unsigned long>(0));
  ASSERT_EQ(first.received().size(), 1u);
  EXPECT_EQ(first.received().front().path, L"C:\\refused\\doc.txt");
  const std::wstring log = Log(L"second.log");
  EXPECT_NE(log.find(L"HandOver: the running instance refused the file C:\\refused\\doc.txt; it is lost"),
            std::wstring::npos)
      << WideToUtf8(log);
  EXPECT_EQ(log.find(L"MainWindow: created"), std::wstring::npos);
}

struct StartingCase {
  const char* name;
  std::vector<std::wstring> args;
  FakeMainWindow::Received expected;
  // Files the window answers as not taken before it takes one.
  int notTaken = 0;
};

class StartingFirstHandOverTest : public HandOverProcessTest, public testing::WithParamInterface<StartingCase> {};

// Files of one selection opened together start one process each: all but the
// first come while the first has the lock and no window yet.
TEST_P(StartingFirstHandOverTest, RequestWaitsForTheWindow) {
  const StartingCase& c = GetParam();
  StartingFirstInstance first(SingleInstanceMutexName(guid_), BuildAppInstanceIdFor(program_.wstring()));
  auto second = Start(L"second.log", c.args);
  ASSERT_TRUE(WaitForLog(L"second.log", L"HandOver: the running instance has no window yet"));
  first.MakeWindow(c.notTaken);
  const size_t handOvers = c.notTaken + 1;
  EXPECT_TRUE(test::PumpUntil([&] { return first.received().size() >= handOvers; }, 15s));
  EXPECT_EQ(second->WaitForExit(15s), std::optional<unsigned long>(0));
  ASSERT_EQ(first.received().size(), handOvers);
  for (const FakeMainWindow::Received& received : first.received()) {
    EXPECT_EQ(received.message, c.expected.message);
    EXPECT_EQ(received.path, c.expected.path);
  }
  const std::wstring log = Log(L"second.log");
  EXPECT_EQ(log.find(L"it is lost"), std::wstring::npos);
  EXPECT_EQ(log.find(L"MainWindow: created"), std::wstring::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, StartingFirstHandOverTest,
    testing::Values(StartingCase{"File", {L"C:\\held\\doc.txt"}, {WM_COPYDATA, L"C:\\held\\doc.txt"}},
                    StartingCase{"FileNotTakenOnce", {L"C:\\held\\doc.txt"}, {WM_COPYDATA, L"C:\\held\\doc.txt"}, 1},
                    StartingCase{"Activation", {L"-options"}, {WM_QH_ACTIVATE_INSTANCE, L""}},
                    StartingCase{"ActivationNotTakenOnce", {L"-options"}, {WM_QH_ACTIVATE_INSTANCE, L""}, 1},
                    // Another instance took the lock while the restarted one's
                    // predecessor closed: the restarted one gives way to it.
                    StartingCase{"Restart", kRestartArgs, {WM_QH_ACTIVATE_INSTANCE, L""}},
                    StartingCase{"Close", {L"/CLOSE", L"C:\\ignored.txt"}, {WM_QH_CLOSE_INSTANCE, L""}}),
    [](const testing::TestParamInfo<StartingCase>& info) { return std::string(info.param.name); });

enum class FirstWindow { None, Closing };
enum class LetGo { Release, Abandon };

struct EndingCase {
  const char* name;
  FirstWindow window;
  LetGo letGo;
  std::vector<std::wstring> args;
  // What the page is told among the arguments; empty for a close, which has
  // nothing left to close and ends at once.
  std::wstring argument;
};

class FirstEndsHandOverTest : public HandOverProcessTest, public testing::WithParamInterface<EndingCase> {};

// The program closed, then a document opened at once: the first instance is
// still closing (its window up, or gone while its lock is held) and ends before
// it takes anything. The second starts in its place as if started alone, and
// owns the lock: a later /CLOSE reaches it.
TEST_P(FirstEndsHandOverTest, SecondStartsInItsPlace) {
  const EndingCase& c = GetParam();
  AskForTheCommandLine();
  StartingFirstInstance first(SingleInstanceMutexName(guid_), BuildAppInstanceIdFor(program_.wstring()));
  if (c.window == FirstWindow::Closing) first.MakeWindow(INT_MAX);
  auto second = Start(L"second.log", c.args);
  if (c.window == FirstWindow::Closing) {
    ASSERT_TRUE(test::PumpUntil([&] { return !first.received().empty(); }, 15s));
    first.EndWindow();
  } else {
    ASSERT_TRUE(WaitForLog(L"second.log", L"HandOver: the running instance has no window yet"));
  }
  if (c.letGo == LetGo::Release)
    first.lock().Release();
  else
    first.lock().Abandon();

  if (c.argument.empty()) {
    EXPECT_EQ(second->WaitForExit(15s), std::optional<unsigned long>(0));
    EXPECT_EQ(Log(L"second.log").find(L"MainWindow: created"), std::wstring::npos);
  } else {
    EXPECT_TRUE(test::PumpUntil([&] { return PageGotArgument(c.argument); }, 30s));
    RunSecond(L"closer.log", {L"/CLOSE"});
    EXPECT_EQ(second->WaitForExit(30s), std::optional<unsigned long>(0));
  }
  const std::wstring log = Log(L"second.log");
  EXPECT_NE(log.find(L"HandOver: the running instance let go of the one-instance lock"), std::wstring::npos);
  EXPECT_EQ(log.find(L"it is lost"), std::wstring::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, FirstEndsHandOverTest,
    testing::Values(
        EndingCase{"ClosingWindowFile", FirstWindow::Closing, LetGo::Abandon, {L"C:\\held\\doc.txt"},
                   L"C:\\\\held\\\\doc.txt"},
        EndingCase{"NoWindowFileReleased", FirstWindow::None, LetGo::Release, {L"C:\\held\\doc.txt"},
                   L"C:\\\\held\\\\doc.txt"},
        EndingCase{"NoWindowFileAbandoned", FirstWindow::None, LetGo::Abandon, {L"C:\\held\\doc.txt"},
                   L"C:\\\\held\\\\doc.txt"},
        EndingCase{"NoWindowActivation", FirstWindow::None, LetGo::Release, {L"-options"}, L"-options"},
        EndingCase{"ClosingWindowActivation", FirstWindow::Closing, LetGo::Release, {L"-options"}, L"-options"},
        // A restart finds the lock held: by an instance that closes or ends.
        EndingCase{"ClosingWindowRestart", FirstWindow::Closing, LetGo::Abandon, kRestartArgs, L"HARBOUR MIST"},
        EndingCase{"NoWindowRestart", FirstWindow::None, LetGo::Release, kRestartArgs, L"HARBOUR MIST"},
        EndingCase{"NoWindowCloseReleased", FirstWindow::None, LetGo::Release, {L"/CLOSE", L"C:\\ignored.txt"}, L""},
        EndingCase{"NoWindowCloseAbandoned", FirstWindow::None, LetGo::Abandon, {L"/CLOSE"}, L""}),
    [](const testing::TestParamInfo<EndingCase>& info) { return std::string(info.param.name); });

// Two documents opened together as the first instance ends: one instance
// takes its place, and the other hands its document to that one.
TEST_F(HandOverProcessTest, OfTwoWaitingInstancesOneStartsAndTheOtherHandsItsFileOver) {
  AskForTheCommandLine();
  StartingFirstInstance first(SingleInstanceMutexName(guid_), BuildAppInstanceIdFor(program_.wstring()));
  auto one = Start(L"one.log", {L"C:\\held\\one.txt"});
  auto other = Start(L"other.log", {L"C:\\held\\other.txt"});
  ASSERT_TRUE(WaitForLog(L"one.log", L"HandOver: the running instance has no window yet"));
  ASSERT_TRUE(WaitForLog(L"other.log", L"HandOver: the running instance has no window yet"));
  first.lock().Abandon();

  ASSERT_TRUE(test::PumpUntil([&] { return PageGotArgument(L"one.txt") || PageGotArgument(L"other.txt"); }, 30s));
  const bool oneStarted = PageGotArgument(L"one.txt");
  const std::wstring handed = oneStarted ? L"C:\\held\\other.txt" : L"C:\\held\\one.txt";
  ChildProcess& handing = oneStarted ? *other : *one;
  EXPECT_EQ(handing.WaitForExit(15s), std::optional<unsigned long>(0));
  EXPECT_TRUE(WaitForPageToOpen(handed));
  EXPECT_FALSE(PageGotArgument(oneStarted ? L"other.txt" : L"one.txt"));
  RunSecond(L"closer.log", {L"/CLOSE"});
  EXPECT_EQ((oneStarted ? *one : *other).WaitForExit(30s), std::optional<unsigned long>(0));
}

struct ClosingCase {
  const char* name;
  std::vector<std::wstring> args;
  // What the second instance's page is told among its arguments.
  std::wstring argument;
  // What the first logs when it does not take the request.
  std::wstring refusal;
};

class WhileTheFirstClosesTest : public HandOverProcessTest, public testing::WithParamInterface<ClosingCase> {};

// The real program: closed, and a document opened, or the program started
// again from its shortcut, while it closes. Deleting its user data, the first
// keeps its window for a while, closing; the second may come then, or once that
// window has gone, or once the first has ended (the rows above hold each of
// these): whichever, a page comes up, and is given the document.
TEST_P(WhileTheFirstClosesTest, TheSecondReachesAPage) {
  const ClosingCase& c = GetParam();
  Package("True", true);
  AskForTheCommandLine();
  auto first = Start(L"first.log", {});
  HWND window = WaitForFirstWindow();
  ASSERT_NE(window, nullptr);
  // The engine runs once the page has asked.
  ASSERT_TRUE(test::PumpUntil([&] { return PageGotArgument(L"handover.exe"); }, 30s));
  PostMessageW(window, WM_QH_CLOSE_INSTANCE, 0, 0);
  ASSERT_TRUE(WaitForLog(L"first.log", L"WMCloseInstance: closing"));
  auto second = Start(L"second.log", c.args);
  EXPECT_EQ(first->WaitForExit(15s), std::optional<unsigned long>(0));
  EXPECT_TRUE(test::PumpUntil([&] { return PageGotArgument(c.argument); }, 30s));
  EXPECT_FALSE(PageOpened(L"C:\\late\\doc.txt"));
  RunSecond(L"closer.log", {L"/CLOSE"});
  EXPECT_EQ(second->WaitForExit(30s), std::optional<unsigned long>(0));
  const bool refused = Log(L"first.log").find(c.refusal) != std::wstring::npos;
  const bool waited = Log(L"second.log").find(L"HandOver: the running instance let go") != std::wstring::npos;
  std::printf("the second instance came %s\n", refused  ? "while the first's window was closing"
                                                : waited ? "while the first held its lock"
                                                         : "after the first had ended");
}

INSTANTIATE_TEST_SUITE_P(
    Requests, WhileTheFirstClosesTest,
    testing::Values(ClosingCase{"File", {L"C:\\late\\doc.txt"}, L"C:\\\\late\\\\doc.txt",
                                L"the hand-over of C:\\late\\doc.txt is not taken"},
                    ClosingCase{"PlainStart", {L"-plain"}, L"-plain", L"the activation is not taken"}),
    [](const testing::TestParamInfo<ClosingCase>& info) { return std::string(info.param.name); });

// A second instance that waits for the one-instance lock, as one does once the
// first's closing window has not taken its request: it takes the lock the
// moment the first lets go of it, and keeps it until it goes.
class WaitingForTheLock {
public:
  explicit WaitingForTheLock(const std::wstring& name) {
    std::promise<bool> opened;
    std::future<bool> isOpened = opened.get_future();
    thread_ = std::thread([this, name, opened = std::move(opened)]() mutable {
      UniqueHandle lock(OpenMutexW(SYNCHRONIZE, FALSE, name.c_str()));
      opened.set_value(static_cast<bool>(lock));
      if (!lock) return;
      const HANDLE either[] = {lock.get(), stop_.get()};
      const DWORD waited = WaitForMultipleObjects(2, either, FALSE, INFINITE);
      if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED_0) return;
      taken_ = true;
      WaitForSingleObject(stop_.get(), INFINITE);
      ReleaseMutex(lock.get());
    });
    opened_ = isOpened.get();
  }
  ~WaitingForTheLock() {
    SetEvent(stop_.get());
    thread_.join();
  }

  bool opened() const { return opened_; }
  bool taken() const { return taken_; }

private:
  UniqueHandle stop_{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  std::atomic<bool> taken_{false};
  bool opened_ = false;
  std::thread thread_;
};

// The page of the restart tests: loaded, it asks for its command line, and it
// switches the style, which restarts the program, once it is handed a file.
void WriteRestartingPage(const std::filesystem::path& folder) {
  const std::string steps = test::PostStep(test::RequestText("web.app.getCmdArgs", "cbArgs")) +
                            test::WaitScriptStep("openFileByPath(", 60000) +
                            test::PostStep(test::RequestText("web.styles.setStyle", "cbStyle",
                                                             {{"styleName", L"harbour mist"}}));
  test::WritePageScript(folder, test::PageScript({test::PageEntry("index.html", steps)}));
}

// Hands the running window a file, as a second instance does: false when the
// window did not answer.
bool HandOverFile(HWND window) {
  const std::wstring path = L"C:\\go.txt";
  COPYDATASTRUCT data{kCopyDataFileTag, static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t)),
                      const_cast<wchar_t*>(path.c_str())};
  DWORD_PTR answer = 0;
  return SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_BLOCK, 15000, &answer) !=
         0;
}

void HandOverProcessTest::RestartWhileTheSecondWaits(WaitingForTheLock& second) {
  const HWND window = test::MainWindowOf(program_);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(second.opened());
  ASSERT_TRUE(test::PumpUntil([&] { return PageGotArgument(L"handover.exe"); }, 30s));
  ASSERT_TRUE(HandOverFile(window));
  ASSERT_TRUE(test::PumpUntil([&] { return second.taken(); }, 30s)) << WideToUtf8(Log(L"first.log"));
}

// A style switch restarts the real program while a second instance waits for
// the lock (here the test stands for it): the second takes the lock as the
// first lets go of it, and the restarted program hands its activation to the
// second's window instead of running beside it.
TEST_F(HandOverProcessTest, ARestartGivesWayToTheInstanceThatWaitedForTheLock) {
  test::ScopedProgramEnd restarted(program_);
  WriteRestartingPage(folder_.path());
  auto first = Start(L"first.log", {}, false);
  // The lock exists once the first's window does.
  ASSERT_NE(WaitForFirstWindow(), nullptr);
  WaitingForTheLock second(SingleInstanceMutexName(guid_));
  ASSERT_NO_FATAL_FAILURE(RestartWhileTheSecondWaits(second));
  FakeMainWindow secondWindow(BuildAppInstanceIdFor(program_.wstring()));
  secondWindow.MakeWindow();
  ASSERT_TRUE(test::PumpUntil([&] { return !secondWindow.received().empty(); }, 30s));
  EXPECT_EQ(secondWindow.received().front().message, WM_QH_ACTIVATE_INSTANCE);
  EXPECT_EQ(first->WaitForExit(30s), std::optional<unsigned long>(0));
  EXPECT_TRUE(test::PumpUntil([&] { return test::ProcessesOf(program_).empty(); }, 30s));

  // The restarted program logs to the same file as the first.
  const std::wstring log = Log(L"first.log");
  EXPECT_NE(log.find(L"Entry: another instance holds the one-instance lock after the restart"), std::wstring::npos)
      << WideToUtf8(log);
  size_t windows = 0;
  for (size_t at = log.find(L"MainWindow: created"); at != std::wstring::npos;
       at = log.find(L"MainWindow: created", at + 1))
    ++windows;
  EXPECT_EQ(windows, 1u) << "the restarted program made a window beside the second's";
}

// A style switch restarts the real program while a second instance waits for
// the lock (the test stands for it), and the restart's start fails once the
// second has taken the lock: the first gives way to the second instead of
// running on beside it as a second one instance, and a later instance's
// hand-over reaches the second's window.
TEST_F(HandOverProcessTest, ARestartThatCannotStartGivesWayToTheInstanceThatTookTheLock) {
  WriteRestartingPage(folder_.path());
  // The launch seam refuses the restart's start, as the shell refuses one it cannot make.
  auto first = Start(L"first.log", {}, true, {{L"QH_TEST_LAUNCH_REFUSE", L"--STYLE"}});
  // The lock exists once the first's window does.
  ASSERT_NE(WaitForFirstWindow(), nullptr);
  WaitingForTheLock second(SingleInstanceMutexName(guid_));
  ASSERT_NO_FATAL_FAILURE(RestartWhileTheSecondWaits(second));
  EXPECT_EQ(first->WaitForExit(30s), std::optional<unsigned long>(0)) << "the first runs on beside the second";
  const std::wstring log = Log(L"first.log");
  EXPECT_NE(log.find(L"another instance took the one-instance lock meanwhile; this instance gives way to it"),
            std::wstring::npos)
      << WideToUtf8(log);

  FakeMainWindow secondWindow(BuildAppInstanceIdFor(program_.wstring()));
  secondWindow.MakeWindow();
  auto third = Start(L"third.log", {L"C:\\third\\doc.txt"});
  // The second's window answers only while this thread reads its messages.
  ASSERT_TRUE(test::PumpUntil([&] { return !third->Running(); }, 30s));
  EXPECT_EQ(third->WaitForExit(1s), std::optional<unsigned long>(0));
  ASSERT_EQ(secondWindow.received().size(), 1u);
  EXPECT_EQ(secondWindow.received().front().path, L"C:\\third\\doc.txt");
}

TEST_F(HandOverProcessTest, RequestIsGivenUpAndLoggedWhenNoWindowComes) {
  StartingFirstInstance first(SingleInstanceMutexName(guid_), BuildAppInstanceIdFor(program_.wstring()));
  auto started = std::chrono::steady_clock::now();
  auto second = Start(L"second.log", {L"C:\\late\\doc.txt"});
  EXPECT_EQ(second->WaitForExit(kHandOverBound + 15s), std::optional<unsigned long>(0));
  EXPECT_GE(std::chrono::steady_clock::now() - started, kHandOverBound);
  EXPECT_NE(Log(L"second.log").find(L"HandOver: the running instance made no window to take the file "
                                    L"C:\\late\\doc.txt within 10000 ms; it is lost"),
            std::wstring::npos);
}

TEST_F(HandOverProcessTest, InstanceModeFileWithByteOrderMarkAllowsASecondWindow) {
  folder_.Write(L"Hollisford\\Brindlecart\\" + guid_ + L"\\storage\\instance-mode.txt",
                "\xEF\xBB\xBFmulti\r\n");
  auto first = Start(L"first.log", {});
  ASSERT_NE(WaitForFirstWindow(), nullptr);
  auto second = Start(L"second.log", {L"C:\\a.txt"});
  EXPECT_TRUE(WaitForLog(L"second.log", L"MainWindow: created"));
  EXPECT_TRUE(second->Running());
}

TEST_F(HandOverProcessTest, CloseWithoutOneInstanceControlEndsAtOnce) {
  Package("False");
  auto closer = Start(L"closer.log", {L"/CLOSE"});
  EXPECT_EQ(closer->WaitForExit(15s), std::optional<unsigned long>(0));
  EXPECT_EQ(Log(L"closer.log").find(L"MainWindow: created"), std::wstring::npos);
}

// The runtime as built, before packaging, carries no settings resource.
TEST_F(HandOverProcessTest, MissingRecordShowsTheSettingsFailureAndEnds) {
  auto child = StartProgram(test::ProgramFolder() / L"quillhaven.exe", L"failed.log", {});
  EXPECT_EQ(child->WaitForExit(15s), std::optional<unsigned long>(0));
  EXPECT_NE(Log(L"failed.log").find(L"MESSAGEBOX: Quillhaven: Failed to Load Resource Settings!"),
            std::wstring::npos);
}

}  // namespace
}  // namespace qh
