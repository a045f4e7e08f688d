// Commands and transfers wait on a worker: the window's thread goes on
// answering while they run, and their replies still come through it.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "shell/form/namespaces/bridge_requests.h"
#include "bridge/dispatcher.h"
#include "shell/form/namespaces/namespace_list.h"
#include "shell/form/namespaces/worker_reply.h"
#include "bridge/operation_rows.h"
#include "common/command_line.h"
#include "common/failure.h"
#include "common/text.h"
#include "common/module_path.h"
#include "support/http_test_server.h"
#include "support/child_process.h"
#include "support/pump.h"
#include "support/scratch.h"
#include "ui/ui_thread.h"

namespace qh::bridge {
namespace {

using namespace std::chrono_literals;
using qh::test::HttpAnswer;

// The command the page runs: this test program again, sleeping well past the
// transfer's deadline below.
TEST(SlowCommandHelper, DISABLED_Sleeps) { std::this_thread::sleep_for(10s); }

constexpr const wchar_t* kHolderVariable = L"QH_WORKER_HOLDER";

// A command that runs for a minute, holding a named mutex while it lives.
TEST(SlowCommandHelper, DISABLED_HoldsAMutex) {
  HANDLE alive = CreateMutexW(nullptr, FALSE, GetEnvironmentText(kHolderVariable).c_str());
  std::this_thread::sleep_for(60s);
  CloseHandle(alive);
}

using qh::test::NamedMutexExists;

struct Outcome {
  std::vector<std::wstring> statements;
  int finished = 0;
};

void Send(const std::shared_ptr<Outcome>& outcome, const std::wstring& message) {
  DispatchWebMessage(
      test::FromIndexPage(message), test::TestPages(), MainBridgeTables(), nullptr,
      [outcome](const std::wstring& statement) { outcome->statements.push_back(statement); },
      [outcome] { ++outcome->finished; });
}

TEST(WorkerRepliesTest, TheWindowAnswersWhileACommandAndATransferRun) {
  qh::test::HttpTestServer server{{{"/slow", {200, "OK", "text/plain", "", HttpAnswer::Kind::Trickle}}}};
  ASSERT_TRUE(server.started());
  auto outcome = std::make_shared<Outcome>();
  const auto start = std::chrono::steady_clock::now();
  const std::wstring command = QuoteCommandLineArgument(RunningExecutablePath()) +
                               L" --gtest_also_run_disabled_tests --gtest_filter=SlowCommandHelper.DISABLED_Sleeps";
  Send(outcome, test::Request("web.shell.command", {{"command", command}}, "cmd"));
  // A deadline the trickling server's head is sure to beat on a busy machine.
  Send(outcome, test::Request("web.files.fetchToBase64", {{"url", server.Url("/slow")}, test::Raw("timeout", L"5000")}, "net"));
  EXPECT_EQ(outcome->finished, 0);
  EXPECT_TRUE(outcome->statements.empty());

  // A message posted to the window's thread is answered at once meanwhile.
  auto answered = std::make_shared<bool>(false);
  ui::PostToUiThread([answered] { *answered = true; });
  ASSERT_TRUE(qh::test::PumpUntil([&] { return *answered; }, 4s));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);
  EXPECT_EQ(outcome->finished, 0);

  ASSERT_TRUE(qh::test::PumpUntil([&] { return outcome->finished == 2; }, 90s));
  ASSERT_EQ(outcome->statements.size(), 2u);
  // The transfer's deadline comes before the command's end.
  EXPECT_EQ(outcome->statements[0],
            L"if (window.net) {   window.net(null, \"The transfer broke off: The operation timed out\"); }");
  EXPECT_TRUE(outcome->statements[1].starts_with(L"window.cmd(\"")) << outcome->statements[1];
  EXPECT_TRUE(outcome->statements[1].ends_with(L"\", null);")) << outcome->statements[1];
}

// A cancel (the close's) ends what every worker waits on: the command's whole
// tree, a trickling transfer, a server that never answers. Each request is
// answered at once with its failure, though the page allowed ten minutes.
TEST(WorkerRepliesTest, ACancelAnswersEveryRunningRequestAtOnce) {
  qh::test::HttpTestServer server{{
      {"/slow", {200, "OK", "text/plain", "", HttpAnswer::Kind::Trickle}},
      {"/hang", {200, "OK", "text/plain", "", HttpAnswer::Kind::NoAnswer}},
  }};
  ASSERT_TRUE(server.started());
  const std::wstring holder = L"QhWorkerHolder" + std::to_wstring(GetCurrentProcessId());
  qh::test::ScopedEnvironment variable(kHolderVariable, holder.c_str());
  qh::test::ScratchFolder scratch;
  auto outcome = std::make_shared<Outcome>();
  const std::wstring command = QuoteCommandLineArgument(RunningExecutablePath()) +
                               L" --gtest_also_run_disabled_tests --gtest_filter=SlowCommandHelper.DISABLED_HoldsAMutex";
  Send(outcome, test::Request("web.shell.command", {{"command", command}}, "cmd"));
  Send(outcome, test::Request("web.files.fetchToBase64",
                              {{"url", server.Url("/slow")}, test::Raw("timeout", L"600000")}, "slow"));
  Send(outcome, test::Request("web.files.downloadFromUrl",
                              {{"url", server.Url("/hang")}, {"filePath", (scratch.path() / L"hang.txt").wstring()},
                               test::Raw("timeout", L"600000")},
                              "hang"));
  ASSERT_TRUE(qh::test::PumpUntil([&] { return NamedMutexExists(holder); }, 60s)) << "the command never ran";
  qh::test::PumpFor(300ms);
  ASSERT_EQ(outcome->finished, 0);

  const auto cancelled = std::chrono::steady_clock::now();
  CancelWorkerRequests();
  ASSERT_TRUE(qh::test::PumpUntil([&] { return outcome->finished == 3; }, 60s));
  // Not the ten minutes the page allowed, with room for a busy machine.
  EXPECT_LT(std::chrono::steady_clock::now() - cancelled, 20s);
  const std::wstring failure = L"\"" + std::wstring(kWorkCancelled) + L"\"";
  std::vector<std::wstring> expected = {
      L"window.cmd(null, " + failure + L");",
      L"if (window.slow) {   window.slow(null, " + failure + L"); }",
      L"window.hang({success: false, error: " + failure + L"});",
  };
  std::sort(expected.begin(), expected.end());
  std::sort(outcome->statements.begin(), outcome->statements.end());
  EXPECT_EQ(outcome->statements, expected);
  // No process of the command's tree is left.
  for (auto end = std::chrono::steady_clock::now() + 30s;
       NamedMutexExists(holder) && std::chrono::steady_clock::now() < end;)
    Sleep(50);
  EXPECT_FALSE(NamedMutexExists(holder)) << "the command's program still runs";
  EXPECT_FALSE(std::filesystem::exists(scratch.path() / L"hang.txt"));
}

// Whatever leaves a worker or its answer, the request gets its one failure
// reply and is finished once, on the window's thread.
TEST(WorkerRepliesTest, AFailureAnywhereFinishesTheRequestOnceOnTheWindowsThread) {
  ui::MessageWindow();
  static constexpr FailureReply kFailure = FailWithMessage(L"null, ");
  using Work = std::function<WorkerAnswer(const PagePoster&, const WorkCancel&)>;
  struct Case {
    const char* name;
    Work work;
    std::wstring reply;
  } cases[] = {
      {"the work throws", [](const PagePoster&, const WorkCancel&) -> WorkerAnswer { throw Failure(L"work failed"); },
       L"window.cb(null, \"work failed\");"},
      {"the work throws no exception", [](const PagePoster&, const WorkCancel&) -> WorkerAnswer { throw 42; },
       L"window.cb(null, ..."},
      {"the answer throws",
       [](const PagePoster&, const WorkCancel&) -> WorkerAnswer {
         return [](BridgeCall&) { throw Failure(L"answer failed"); };
       },
       L"window.cb(null, \"answer failed\");"},
      {"the answer throws no exception",
       [](const PagePoster&, const WorkCancel&) -> WorkerAnswer { return [](BridgeCall&) { throw 42; }; },
       L"window.cb(null, \"Unknown error\");"},
  };
  const DWORD windowThread = GetCurrentThreadId();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto outcome = std::make_shared<Outcome>();
    auto finishedOn = std::make_shared<DWORD>(0);
    {
      const json::Value request = json::Value::Object();
      BridgeCall call(&request, L"cb", nullptr,
                      [outcome](const std::wstring& statement) { outcome->statements.push_back(statement); },
                      &kFailure, NoticeWhenFinished([outcome, finishedOn] {
                        ++outcome->finished;
                        *finishedOn = GetCurrentThreadId();
                      }));
      AnswerFromWorker(call, c.work);
    }
    ASSERT_TRUE(qh::test::PumpUntil([&] { return outcome->finished > 0; }, 60s));
    qh::test::PumpFor(100ms);
    EXPECT_EQ(outcome->finished, 1);
    EXPECT_EQ(*finishedOn, windowThread);
    ASSERT_EQ(outcome->statements.size(), 1u);
    if (c.reply.ends_with(L"..."))
      EXPECT_TRUE(outcome->statements[0].starts_with(c.reply.substr(0, c.reply.size() - 3))) << WideToUtf8(outcome->statements[0]);
    else
      EXPECT_EQ(outcome->statements[0], c.reply);
  }
}

// The program's end: workers are waited for (a while), and an answer that
// comes after the window's queue ended is dropped, never run and never a crash.
// Run as a program of its own: the end is for good.
constexpr const wchar_t* kEndNotesVariable = L"QH_WORKER_END_NOTES";

void Note(const char* text) {
  std::ofstream(std::filesystem::path(GetEnvironmentText(kEndNotesVariable)), std::ios::app | std::ios::binary) << text << "\n";
}

TEST(WorkerEndHelper, DISABLED_EndsWithAWorkerStillRunning) {
  ui::MessageWindow();
  static constexpr FailureReply kFailure = FailWithMessage(L"null, ");
  // The worker ends when the helper lets it, after the queue has ended: then
  // the first wait cannot see it end however slow the machine is.
  static HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  const json::Value request = json::Value::Object();
  {
    BridgeCall call(&request, L"cb", nullptr, [](const std::wstring&) { Note("answer ran"); }, &kFailure,
                    NoticeWhenFinished([] { Note("finished"); }));
    // Deaf to the cancel.
    AnswerFromWorker(call, [](const PagePoster&, const WorkCancel&) -> WorkerAnswer {
      WaitForSingleObject(release, INFINITE);
      return [](BridgeCall& later) { later.Reply(L"true"); };
    });
  }
  CancelWorkerRequests();
  Note(WaitForWorkers(100ms) ? "waited: all" : "waited: not all");
  ui::EndUiTasks();
  // The worker posts its answer now, into the ended queue; what the queue
  // would still run of it has its chance in the pump after.
  SetEvent(release);
  const bool all = WaitForWorkers(60s);
  qh::test::PumpFor(300ms);
  Note(all ? "waited then: all" : "waited then: not all");
}

TEST(WorkerRepliesTest, AnAnswerAfterTheEndIsDropped) {
  qh::test::ScratchFolder scratch;
  const std::filesystem::path notes = scratch.path() / L"notes.txt";
  qh::test::ScopedEnvironment variable(kEndNotesVariable, notes.c_str());
  qh::test::ChildProcess helper(RunningExecutablePath(),
                                {L"--gtest_also_run_disabled_tests", L"--gtest_filter=WorkerEndHelper.*"});
  ASSERT_TRUE(helper.started());
  EXPECT_EQ(helper.WaitForExit(30s), std::optional<unsigned long>(0));
  EXPECT_EQ(qh::test::FileBytes(notes), "waited: not all\nwaited then: all\n");
}

}  // namespace
}  // namespace qh::bridge
