/*
 * Tests the bridge's shell, clipboard and system-information operations by dispatching requests
 * and comparing the statements sent back to the page. Launches are caught by a recording launcher,
 * whose recorded verb, file, parameters and show flag are checked and whose answer code produces
 * the refusals, or by one that holds until the window's thread moves on. Two tests check that slow
 * work, a held shell start or a stalled WMI value, runs off the window's thread while it keeps
 * handling messages. The cached unique system ID is cleared around the system-info tests so
 * neither sees the other's value.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge_requests.h"
#include "common/json.h"
#include "common/text.h"
#include "shell/services/system_info.h"
#include "common/unique_handle.h"
#include "seams/launch_service.h"
#include "support/exclusive_resource.h"
#include "support/recording_launcher.h"
#include "support/scratch.h"
#include "ui/ui_thread.h"

namespace qh::bridge {
namespace {

using test::Dispatch;
using test::Request;

// One request and every statement expected for it, in order; an empty list means no reply at all.
struct Case {
  const char* name;
  std::wstring message;
  std::vector<std::wstring> statements;
};

// SCOPED_TRACE names the failing row, since all rows share one expectation.
void Check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Dispatch(c.message), c.statements);
  }
}

// Output comes as the first argument and an error as the second, with null for the other; without
// a callbackId the reply goes to window.webShellCommandCallback.
TEST(ShellCommandOperationTest, RepliesAndTheirFunctions) {
  // Eight characters with a NUL after a; a plain literal would stop at it.
  const std::wstring nul(L"echo a\0b", 8);
  Check({
      {"output", Request("web.shell.command", {{"command", L"echo hi"}}), {L"window.cb(\"hi\\r\\n\", null);"}},
      {"no callbackId: the fixed function",
       Request("web.shell.command", {{"command", L"exit 3"}}, nullptr),
       {L"window.webShellCommandCallback(\"Command executed successfully but produced no output. Exit code: 3\", "
        L"null);"}},
      {"showWindow other than true runs hidden",
       Request("web.shell.command", {{"command", L"echo hi"}, {"showWindow", L"yes"}}),
       {L"window.cb(\"hi\\r\\n\", null);"}},
      {"no command", Request("web.shell.command", {}), {L"window.cb(null, \"Missing command parameter\");"}},
      {"no command, no callbackId",
       Request("web.shell.command", {}, nullptr),
       {L"window.webShellCommandCallback(null, \"Missing command parameter\");"}},
      {"NUL", Request("web.shell.command", {{"command", std::wstring(nul)}}),
       {L"window.cb(null, \"Invalid NUL character in command\");"}},
  });
}

TEST(ShellLaunchOperationsTest, WhatTheShellIsAsked) {
  qh::test::ScratchFolder folder;
  const std::wstring file = folder.Write(L"doc.qhx", "x").wstring();
  const std::wstring escapedFile = [&] {
    std::wstring text;
    for (wchar_t c : file) text += c == L'\\' ? std::wstring(L"\\\\") : std::wstring(1, c);
    return text;
  }();
  // Every launch below is recorded instead of run, so the four requests can be checked by index in
  // dispatch order.
  qh::test::RecordingLauncher launcher;
  Check({
      {"execute", Request("web.shell.execute", {{"filePath", std::wstring(file)}, {"arguments", std::wstring(L"-a \"b c\"")}}),
       {L"window.cb(true);"}},
      {"folder", Request("web.shell.showInExplorer", {{"filePath", std::wstring(folder.str())}}), {L"window.cb(true);"}},
      {"file", Request("web.shell.showInExplorer", {{"filePath", std::wstring(file)}}), {L"window.cb(true);"}},
      {"address", Request("web.system.openUrl", {{"url", std::wstring(L"https://example.com/?q=\"x\"")}}),
       {L"window.cb(true);"}},
  });
  ASSERT_EQ(launcher.requests.size(), 4u);
  EXPECT_EQ(launcher.requests[0].verb, L"open");
  EXPECT_EQ(launcher.requests[0].file, file);
  EXPECT_EQ(launcher.requests[0].parameters, L"-a \"b c\"");
  EXPECT_EQ(launcher.requests[0].folder, L"");
  EXPECT_EQ(launcher.requests[0].show, SW_SHOWNORMAL);
  // The Windows folder's own, not an explorer.exe planted in the current folder.
  wchar_t windows[MAX_PATH];
  // GetWindowsDirectoryW returns the length it wrote, which sizes the string; the folder row and
  // the file row both use this explorer.
  EXPECT_EQ(launcher.requests[1].file,
            std::wstring(windows, GetWindowsDirectoryW(windows, MAX_PATH)) + L"\\explorer.exe");
  EXPECT_EQ(launcher.requests[2].file, launcher.requests[1].file);
  // A folder is passed quoted on its own; a file follows /select, so Explorer opens its folder
  // with the file selected.
  EXPECT_EQ(launcher.requests[1].parameters, L"\"" + folder.str() + L"\"");
  EXPECT_EQ(launcher.requests[2].parameters, L"/select,\"" + file + L"\"");
  // The address goes to the shell as the file, unchanged, quotes included.
  EXPECT_EQ(launcher.requests[3].file, L"https://example.com/?q=\"x\"");
  launcher.requests.clear();

  // A folder written with its trailing backslash still ends its quote.
  EXPECT_EQ(Dispatch(Request("web.shell.showInExplorer", {{"filePath", std::wstring(folder.str() + L"\\")}})),
            std::vector<std::wstring>{L"window.cb(true);"});
  ASSERT_EQ(launcher.requests.size(), 1u);
  // The trailing backslash is doubled before the closing quote, so command-line parsing does not
  // read \" as an escaped quote and run the quote on.
  EXPECT_EQ(launcher.requests[0].parameters, L"\"" + folder.str() + L"\\\\\"");
  launcher.requests.clear();

  const std::wstring nul(L"a\0b", 3);
  // None of these rows reaches the shell, as the empty recorder checked after them shows: missing
  // or NUL input is refused first, openUrl answers any failure only as false, and rows without a
  // callbackId launch nothing and answer nothing.
  Check({
      {"execute without a file", Request("web.shell.execute", {{"arguments", L"x"}}),
       {L"window.cb(false, \"File path is required\");"}},
      {"execute without callbackId", Request("web.shell.execute", {{"filePath", std::wstring(file)}}, nullptr), {}},
      {"execute, NUL in the file", Request("web.shell.execute", {{"filePath", std::wstring(nul)}}),
       {L"window.cb(false, \"Invalid NUL character in filePath\");"}},
      {"execute, NUL in the arguments",
       Request("web.shell.execute", {{"filePath", std::wstring(file)}, {"arguments", std::wstring(nul)}}),
       {L"window.cb(false, \"Invalid NUL character in arguments\");"}},
      {"show, no path", Request("web.shell.showInExplorer", {{"filePath", L""}}),
       {L"window.cb(false, \"File path is required\");"}},
      {"show, missing path", Request("web.shell.showInExplorer", {{"filePath", std::wstring(file + L".gone")}}),
       {L"window.cb(false, \"The specified path does not exist\");"}},
      {"show, NUL", Request("web.shell.showInExplorer", {{"filePath", std::wstring(nul)}}),
       {L"window.cb(false, \"Invalid NUL character in filePath\");"}},
      {"open, no address", Request("web.system.openUrl", {{"url", L""}}), {L"window.cb(false);"}},
      {"open, no member", Request("web.system.openUrl", {}), {L"window.cb(false);"}},
      {"open, NUL", Request("web.system.openUrl", {{"url", std::wstring(nul)}}), {L"window.cb(false);"}},
      {"open without callbackId", Request("web.system.openUrl", {{"url", L"https://a"}}, nullptr), {}},
  });
  EXPECT_TRUE(launcher.requests.empty());

  // The shell's refusals, each column its own text.
  launcher.answer = [](const LaunchRequest&) -> INT_PTR { return 31; };
  // For code 31 only execute has a text of its own; showInExplorer reports the number and openUrl
  // only false.
  Check({
      {"execute 31", Request("web.shell.execute", {{"filePath", std::wstring(file)}}),
       {L"window.cb(false, \"There is no application associated with the given file name extension\");"}},
      {"show 31", Request("web.shell.showInExplorer", {{"filePath", std::wstring(file)}}),
       {L"window.cb(false, \"Failed to show in Explorer (code: 31)\");"}},
      {"open 31", Request("web.system.openUrl", {{"url", L"https://a"}}), {L"window.cb(false);"}},
  });
  // The same code 2 reads as file not found for execute and as Explorer not found for
  // showInExplorer.
  launcher.answer = [](const LaunchRequest&) -> INT_PTR { return 2; };
  Check({
      {"execute 2", Request("web.shell.execute", {{"filePath", std::wstring(file)}}),
       {L"window.cb(false, \"The specified file was not found\");"}},
      {"show 2", Request("web.shell.showInExplorer", {{"filePath", std::wstring(file)}}),
       {L"window.cb(false, \"Windows Explorer was not found\");"}},
  });
  // A code with no text of its own falls back to the generic message carrying the number.
  launcher.answer = [](const LaunchRequest&) -> INT_PTR { return 9; };
  Check({
      {"execute, no text", Request("web.shell.execute", {{"filePath", std::wstring(file)}}),
       {L"window.cb(false, \"Unknown error occurred (code: 9)\");"}},
  });
}

// A shell that answers only once the window's thread has gone on with its
// own messages: started on that thread, it would wait out its guard instead.
class LauncherHeldUntilTheWindowMoves final : public LaunchService {
public:
  // Records the calling thread and blocks up to 20 seconds for moved, which only the task posted
  // to the window's thread sets; it answers success either way, and released tells whether the
  // event came in time.
  INT_PTR Launch(const LaunchRequest&) override {
    thread = GetCurrentThreadId();
    released = WaitForSingleObject(moved.get(), 20000) == WAIT_OBJECT_0;
    return kLaunchAnsweredSuccess;
  }

  // Manual-reset, so once set it stays set until the test resets it for the next case.
  UniqueHandle moved{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  DWORD thread = 0;
  bool released = false;

private:
  // Declared last, so it is constructed only after moved and the other fields exist and destroyed
  // before them.
  ScopedLaunchService installed_{*this};
};

// The shell's start (and showInExplorer's status check before it) may wait on
// a server that does not answer: it runs off the window's thread, which goes
// on meanwhile, and the reply comes in the request's turn.
TEST(ShellLaunchOperationsTest, TheShellsStartDoesNotHoldTheWindow) {
  qh::test::ScratchFolder folder;
  const std::wstring file = folder.Write(L"doc.txt", "x").wstring();
  ui::MessageWindow();
  LauncherHeldUntilTheWindowMoves launcher;
  const Case cases[] = {
      {"execute", Request("web.shell.execute", {{"filePath", std::wstring(file)}}), {L"window.cb(true);"}},
      {"show", Request("web.shell.showInExplorer", {{"filePath", std::wstring(file)}}), {L"window.cb(true);"}},
      {"open", Request("web.system.openUrl", {{"url", std::wstring(L"https://example.com/")}}), {L"window.cb(true);"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset before each case so the event set in the previous case cannot release this one.
    ResetEvent(launcher.moved.get());
    launcher.released = false;
    // Posted before dispatch: it can run only if the window's thread goes on with its messages
    // while the launch waits elsewhere.
    ui::PostToUiThread([&launcher] { SetEvent(launcher.moved.get()); });
    EXPECT_EQ(Dispatch(c.message), c.statements);
    EXPECT_TRUE(launcher.released);
    // The launch ran on a thread other than this one, so this thread was free to run the posted
    // task.
    EXPECT_NE(launcher.thread, GetCurrentThreadId());
  }
}

// The page's path goes through the bridge's one path resolution: a relative
// one counts from the program's folder, whatever the current folder is, and a
// device name is refused before the shell is asked.
TEST(ShellLaunchOperationsTest, ShowInExplorerResolvesThePagesPath) {
  qh::test::RecordingLauncher launcher;
  const qh::test::ScratchFolder current;
  std::vector<std::wstring> relative, device;
  {
    const qh::test::ScopedCurrentFolder inCurrent(current.path());
    // Inside the scope the current folder is the scratch folder, yet "." must resolve to the
    // program's folder, checked by the quoted prefix below.
    relative = Dispatch(Request("web.shell.showInExplorer", {{"filePath", L"."}}));
    // NUL is a device name and is refused before any launch, so only the "." request is recorded.
    device = Dispatch(Request("web.shell.showInExplorer", {{"filePath", L"NUL"}}));
  }
  EXPECT_EQ(relative, std::vector<std::wstring>{L"window.cb(true);"});
  EXPECT_EQ(device, std::vector<std::wstring>{L"window.cb(false, \"Path not allowed: NUL\");"});
  ASSERT_EQ(launcher.requests.size(), 1u);
  std::wstring folder = qh::test::ProgramFolder().wstring();
  EXPECT_TRUE(launcher.requests[0].parameters.starts_with(L"\"" + folder)) << launcher.requests[0].parameters;
}

// With no launcher set up here, the shell's real answer for a missing file must map to the same
// text as the recorded code 2.
TEST(ShellLaunchOperationsTest, ARealExecuteOfAMissingFile) {
  qh::test::ScratchFolder folder;
  const std::wstring missing = folder.str() + L"\\missing.exe";
  EXPECT_EQ(Dispatch(Request("web.shell.execute", {{"filePath", std::wstring(missing)}})),
            std::vector<std::wstring>{L"window.cb(false, \"The specified file was not found\");"});
}

class ClipboardOperationsTest : public testing::Test {
protected:
  // Empties the clipboard after each test so the text written in it does not remain.
  ~ClipboardOperationsTest() override {
    if (OpenClipboard(nullptr)) {
      EmptyClipboard();
      CloseClipboard();
    }
  }
  qh::test::ExclusiveClipboard clipboard_;
};

TEST_F(ClipboardOperationsTest, WrittenTextComesBackLineFolded) {
  // The write keeps CR and LF as given, but the read answers each of CRLF, CR and LF as one \n,
  // inside a guard that skips a missing callback; a write with no text empties the clipboard, and
  // a refused NUL write or a write without callbackId leaves it empty.
  Check({
      {"write", Request("web.clipboard.writeText", {{"text", std::wstring(L"say \"hi\" C:\\x\r\none\rtwo\nthree")}}),
       {L"window.cb(true, null);"}},
      {"read", Request("web.clipboard.readText", {}),
       {L"if (window.cb) {   window.cb(\"say \\\"hi\\\" C:\\\\x\\none\\ntwo\\nthree\", null); }"}},
      {"no text member: empty", Request("web.clipboard.writeText", {}), {L"window.cb(true, null);"}},
      {"read empty", Request("web.clipboard.readText", {}), {L"if (window.cb) {   window.cb(\"\", null); }"}},
      {"NUL", Request("web.clipboard.writeText", {{"text", std::wstring(std::wstring(L"a\0b", 3))}}),
       {L"window.cb(false, \"Invalid NUL character in text\");"}},
      {"write without callbackId", Request("web.clipboard.writeText", {{"text", L"x"}}, nullptr), {}},
      {"still empty", Request("web.clipboard.readText", {}), {L"if (window.cb) {   window.cb(\"\", null); }"}},
  });
}

TEST(SystemInfoOperationTest, TheObjectUnquotedAndOneIdentifier) {
  // Cleared so the first request computes the identifier and the second must return the same one.
  GlobalCachedUniqueID.clear();
  std::vector<std::wstring> ids;
  for (int i = 0; i < 2; ++i) {
    std::vector<std::wstring> statements = Dispatch(Request("web.system.getSysInfo", {}));
    ASSERT_EQ(statements.size(), 1u);
    const std::wstring& statement = statements[0];
    ASSERT_TRUE(StartsWith(statement, L"window.cb({")) << WideToUtf8(statement);
    ASSERT_TRUE(statement.ends_with(L"});"));
    // Strips "window.cb(" (10 characters) and ");" (2) and parses what lies between as a JSON
    // object.
    std::optional<json::Value> info = json::Parse(WideToUtf8(statement.substr(10, statement.size() - 12)));
    ASSERT_TRUE(info && info->IsObject());
    ids.push_back(info->Find("uniqueSystemId")->WideText());
  }
  // A 32-character identifier, identical on both calls.
  EXPECT_EQ(ids[0].size(), 32u);
  EXPECT_EQ(ids[0], ids[1]);
  // Without a callbackId no statement is sent at all.
  EXPECT_TRUE(Dispatch(Request("web.system.getSysInfo", {}, nullptr)).empty());
  GlobalCachedUniqueID.clear();
}

// getSysInfo runs on a worker: while a stalled value waits out its bound, the
// window's thread goes on with its messages, and the reply comes once the
// bound has passed, with that value answered as WMI's failure.
TEST(SystemInfoOperationTest, AStalledValueHoldsNeitherTheWindowNorTheReply) {
  GlobalCachedUniqueID.clear();
  auto release = std::make_shared<std::promise<void>>();
  const std::shared_future<void> released = release->get_future().share();
  const ScopedWmiReader stalled(
      [released](std::wstring_view, std::wstring_view property) {
        if (property == L"SMBIOSBIOSVersion") released.wait();
        return std::wstring(L"value");
      },
      // Each value that does not stall must be read within it however busy the
      // machine is; the request's budget leaves the stalled value its whole bound.
      std::chrono::milliseconds(10000), std::chrono::milliseconds(30000));
  // Static so the capture-less timer callback can count it, and reset because a static keeps its
  // value across runs.
  static int ticks;
  ticks = 0;
  // A thread timer with no window: its ticks arrive only while this thread dispatches messages, so
  // five 50 ms ticks show the thread was not held during the dispatch.
  const UINT_PTR timer = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) { ++ticks; });
  const auto start = std::chrono::steady_clock::now();
  const std::vector<std::wstring> statements = Dispatch(Request("web.system.getSysInfo", {}));
  const auto took = std::chrono::steady_clock::now() - start;
  KillTimer(nullptr, timer);
  // Released only after the reply has come, so the stalled reader's worker can finish.
  release->set_value();
  ASSERT_EQ(statements.size(), 1u);
  // The stalled property is answered with the timeout text for its 10000 ms bound, while the
  // others keep their value.
  EXPECT_NE(statements[0].find(L"\"biosVersion\":\"Error: No answer within 10000 ms\""), std::wstring::npos)
      << WideToUtf8(statements[0]);
  EXPECT_NE(statements[0].find(L"\"osName\":\"value\""), std::wstring::npos);
  EXPECT_GE(ticks, 5);
  // At least the whole bound passed, yet far less time than waiting for the release, which comes
  // only after the reply.
  EXPECT_GE(took, std::chrono::milliseconds(10000));
  EXPECT_LT(took, std::chrono::seconds(90));
  GlobalCachedUniqueID.clear();
}

}  // namespace
}  // namespace qh::bridge
