// A bounded wait on the message loop ends at its deadline, also while
// messages keep coming and while a dialog's own loop holds it.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

#include "ui/message_loop.h"
#include "ui/ui_thread.h"

namespace qh::ui {
namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

constexpr UINT kEcho = WM_APP + 0x77;

// A message that posts itself again each time it is handled, so the queue
// never empties; it stops once `stop` is set.
void KeepPosting(const std::shared_ptr<bool>& stop) {
  SetMessageWindowHandler(kEcho, [stop](WPARAM, LPARAM) -> LRESULT {
    if (!*stop) PostMessageW(MessageWindow(), kEcho, 0, 0);
    return 0;
  });
  PostMessageW(MessageWindow(), kEcho, 0, 0);
}

TEST(MessageLoopTest, TheWaitEndsAtItsDeadlineWhatEverKeepsItBusy) {
  struct Case {
    const char* name;
    // Started before the wait; it keeps the loop busy until `stop` is set.
    std::function<void(const std::shared_ptr<bool>& stop)> busy;
  };
  const Case cases[] = {
      {"messages keep coming", [](const std::shared_ptr<bool>& stop) { KeepPosting(stop); }},
      {"a loop of its own runs inside the wait",
       [](const std::shared_ptr<bool>& stop) {
         PostToUiThread([stop] { PumpMessagesUntil([stop] { return *stop; }, 60000); });
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto stop = std::make_shared<bool>(false);
    c.busy(stop);
    const SteadyClock::time_point start = SteadyClock::now();
    // The deadline's action ends the inner loop, as the close ends a dialog.
    EXPECT_FALSE(PumpMessagesUntil([] { return false; }, 300, [stop] { *stop = true; }));
    *stop = true;
    EXPECT_LT(SteadyClock::now() - start, 3s);
    ProcessPendingMessages();
    SetMessageWindowHandler(kEcho, nullptr);
  }
}

}  // namespace
}  // namespace qh::ui
