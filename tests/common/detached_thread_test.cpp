#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "common/detached_thread.h"
#include "common/log.h"
#include "common/unique_handle.h"

namespace qh {
namespace {

// Set when it goes, with the thread it went on.
struct Gone {
  HANDLE event;
  DWORD* thread;
  ~Gone() {
    *thread = GetCurrentThreadId();
    SetEvent(event);
  }
};

// A worker's body holds what only its thread may let go (the reply a worker
// posts holds the request's last call), is move-only, and must not end the
// program when it throws.
TEST(DetachedThreadTest, TheBodyRunsAndGoesOnItsOwnThreadAndWhatItThrowsStaysThere) {
  for (const bool throws : {false, true}) {
    SCOPED_TRACE(throws ? "the body throws" : "the body returns");
    std::wstring logged;
    const ScopedLogSink sink([&logged](std::wstring_view line) { logged += line; });
    const UniqueHandle gone(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    DWORD ranOn = 0, goneOn = 0;
    StartDetachedThread([held = std::make_unique<Gone>(gone.get(), &goneOn), &ranOn, throws] {
      ranOn = GetCurrentThreadId();
      if (throws) throw std::runtime_error("work failed");
    });
    ASSERT_EQ(WaitForSingleObject(gone.get(), 60000), WAIT_OBJECT_0);
    EXPECT_NE(ranOn, 0u);
    EXPECT_NE(ranOn, GetCurrentThreadId());
    EXPECT_EQ(goneOn, ranOn);
    EXPECT_EQ(logged.find(L"work failed") != std::wstring::npos, throws) << logged;
  }
}

// The order that broke detached std::threads: each thread's work has ended
// before its starter goes on to start the next threads, one of them joined.
// Every body runs, and no join finds its thread gone.
TEST(DetachedThreadTest, ThreadsThatEndBeforeTheirStarterGoesOnLeaveTheNextThreadsWhole) {
  const UniqueHandle ended(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    StartDetachedThread([event = ended.get()] { SetEvent(event); });
    ASSERT_EQ(WaitForSingleObject(ended.get(), 60000), WAIT_OBJECT_0);
    bool joinedRan = false;
    std::thread joined([&joinedRan] { joinedRan = true; });
    ASSERT_NO_THROW(joined.join());
    EXPECT_TRUE(joinedRan);
  }
}

}  // namespace
}  // namespace qh
