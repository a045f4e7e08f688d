// Commands and transfers wait on a worker: the window's thread goes on
// answering while they run, and their replies still come through it.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "shell/form/namespaces/bridge_requests.h"
#include "bridge/dispatcher.h"
#include "shell/form/namespaces/namespace_list.h"
#include "common/command_line.h"
#include "common/module_path.h"
#include "support/http_test_server.h"
#include "support/pump.h"
#include "ui/ui_thread.h"

namespace qh::bridge {
namespace {

using namespace std::chrono_literals;
using qh::test::HttpAnswer;

// The command the page runs: this test program again, sleeping.
TEST(SlowCommandHelper, DISABLED_Sleeps) { std::this_thread::sleep_for(2s); }

struct Outcome {
  std::vector<std::wstring> statements;
  int finished = 0;
};

void Send(const std::shared_ptr<Outcome>& outcome, const std::wstring& message) {
  DispatchWebMessage(
      message, MainBridgeTables(), nullptr,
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
  Send(outcome, test::Request("web.files.fetchToBase64", {{"url", server.Url("/slow")}, test::Raw("timeout", L"1500")}, "net"));
  EXPECT_EQ(outcome->finished, 0);
  EXPECT_TRUE(outcome->statements.empty());

  // A message posted to the window's thread is answered at once meanwhile.
  auto answered = std::make_shared<bool>(false);
  ui::PostToUiThread([answered] { *answered = true; });
  ASSERT_TRUE(qh::test::PumpUntil([&] { return *answered; }, 1s));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  EXPECT_EQ(outcome->finished, 0);

  ASSERT_TRUE(qh::test::PumpUntil([&] { return outcome->finished == 2; }, 40s));
  ASSERT_EQ(outcome->statements.size(), 2u);
  // The transfer's deadline comes before the command's end.
  EXPECT_EQ(outcome->statements[0],
            L"if (window.net) {   window.net(null, \"The transfer broke off: The operation timed out\"); }");
  EXPECT_TRUE(outcome->statements[1].starts_with(L"window.cmd(\"")) << outcome->statements[1];
  EXPECT_TRUE(outcome->statements[1].ends_with(L"\", null);")) << outcome->statements[1];
}

}  // namespace
}  // namespace qh::bridge
