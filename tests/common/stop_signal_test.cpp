#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <span>
#include <thread>

#include "common/stop_signal.h"
#include "support/stop_without_event.h"

namespace qh {
namespace {

// With no handles of its own a wait is a pause that the stop may cut short,
// whatever kind of stop there is: it neither fails at once nor runs past the
// time it was given.
TEST(StopSignalTest, AWaitWithoutHandlesLastsItsTimeOrUntilTheStop) {
  enum class Kind { None, WithEvent, WithoutEvent };
  const struct {
    const char* what;
    Kind kind;
    bool stopLater;
    DWORD expected;
  } cases[] = {
      {"no stop", Kind::None, false, WAIT_TIMEOUT},
      {"a stop with its event", Kind::WithEvent, false, WAIT_TIMEOUT},
      {"a stop without an event", Kind::WithoutEvent, false, WAIT_TIMEOUT},
      {"a stop with its event, set meanwhile", Kind::WithEvent, true, kWaitStopped},
      {"a stop without an event, set meanwhile", Kind::WithoutEvent, true, kWaitStopped},
  };
  // A wait that is to end by its time is short; one that a stop is to end is
  // long, so that a stopper thread that a busy machine runs late still stops it.
  constexpr DWORD kWaitMs = 300;
  constexpr DWORD kStoppedWaitMs = 60000;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<StopSignal> stop;
    if (c.kind == Kind::WithEvent) stop.emplace();
    if (c.kind == Kind::WithoutEvent) test::MakeStopWithoutEvent(stop);
    ASSERT_EQ(stop && stop->handle(), c.kind == Kind::WithEvent);
    std::thread stopper;
    if (c.stopLater) stopper = std::thread([&] {
      Sleep(50);
      stop->Stop();
    });
    const ULONGLONG start = GetTickCount64();
    const DWORD waitMs = c.stopLater ? kStoppedWaitMs : kWaitMs;
    const DWORD woke = WaitUnlessStopped(std::span<const HANDLE>(), waitMs, stop ? &*stop : nullptr);
    const ULONGLONG took = GetTickCount64() - start;
    if (stopper.joinable()) stopper.join();
    EXPECT_EQ(woke, c.expected);
    // The tick count moves in steps of some milliseconds.
    if (c.stopLater) EXPECT_LT(took, kStoppedWaitMs);
    else EXPECT_GE(took + 20, kWaitMs);
  }
}

}  // namespace
}  // namespace qh
