// The test run's shared locks: a wait that does not end fails its test with
// the lock's name and its holder, and a lock asked for out of the one order
// fails at once, instead of the test going on without it.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "support/exclusive_resource.h"

namespace qh::test {
namespace {

using namespace std::chrono_literals;

std::wstring LockName() { return L"QuillhavenTestLockCheck-" + std::to_wstring(GetCurrentProcessId()); }

std::string FailureOf(const std::function<void()>& take) {
  try {
    take();
  } catch (const LockNotTaken& failure) {
    return failure.what();
  }
  return "(taken)";
}

TEST(TestLock, AWaitThatDoesNotEndFailsNamingTheLockAndItsHolder) {
  const std::wstring name = LockName();
  HANDLE held = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  HANDLE release = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  std::thread holder([&] {
    ExclusiveResource lock(name.c_str(), LockRank::Input);
    SetEvent(held);
    WaitForSingleObject(release, INFINITE);
  });
  ASSERT_EQ(WaitForSingleObject(held, 60000), WAIT_OBJECT_0);

  const std::string failure = FailureOf([&] { ExclusiveResource lock(name.c_str(), LockRank::Input, 100ms); });
  EXPECT_NE(failure.find("QuillhavenTestLockCheck-"), std::string::npos) << failure;
  EXPECT_NE(failure.find("not free"), std::string::npos) << failure;
  EXPECT_NE(failure.find("process " + std::to_string(GetCurrentProcessId())), std::string::npos) << failure;
  EXPECT_NE(failure.find("TestLock.AWaitThatDoesNotEndFailsNamingTheLockAndItsHolder"), std::string::npos)
      << failure;

  SetEvent(release);
  holder.join();
  // Given back, it is taken at once, and its holder note is cleared.
  EXPECT_EQ(FailureOf([&] { ExclusiveResource lock(name.c_str(), LockRank::Input, 100ms); }), "(taken)");
  EXPECT_EQ(LockHolder(name.c_str()), "");
  CloseHandle(held);
  CloseHandle(release);
}

TEST(TestLock, ALockOfAnEarlierRankIsRefusedWhileALaterOneIsHeld) {
  const std::wstring name = LockName();
  const std::wstring earlier = name + L"-Earlier";
  {
    ExclusiveResource later(name.c_str(), LockRank::Input);
    const std::string failure =
        FailureOf([&] { ExclusiveResource first(earlier.c_str(), LockRank::Hotkeys, 100ms); });
    EXPECT_NE(failure.find("order"), std::string::npos) << failure;
    // The same rank again is out of the order too.
    EXPECT_NE(FailureOf([&] { ExclusiveResource again(earlier.c_str(), LockRank::Input, 100ms); }), "(taken)");
  }
  // In the order, and once the later one is given back, both are taken.
  ExclusiveResource first(earlier.c_str(), LockRank::Hotkeys, 100ms);
  EXPECT_EQ(FailureOf([&] { ExclusiveResource later(name.c_str(), LockRank::Input, 100ms); }), "(taken)");
}

}  // namespace
}  // namespace qh::test
