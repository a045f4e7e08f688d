// The test run's shared locks: a wait that does not end fails its test with
// the lock's name and its holder, and a lock asked for out of the one order
// fails at once, instead of the test going on without it.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "common/unique_handle.h"
#include "support/drive_letter.h"
#include "support/exclusive_resource.h"
#include "support/scratch.h"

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
  // Open here as in a program waiting for the lock, the note outlives each
  // holder: only its clearing empties it.
  const UniqueHandle note(OpenFileMappingW(FILE_MAP_READ, FALSE, LockHolderNoteName(name.c_str()).c_str()));
  ASSERT_TRUE(note);

  const std::string failure = FailureOf([&] { ExclusiveResource lock(name.c_str(), LockRank::Input, 100ms); });
  EXPECT_NE(failure.find("QuillhavenTestLockCheck-"), std::string::npos) << failure;
  EXPECT_NE(failure.find("not free"), std::string::npos) << failure;
  EXPECT_NE(failure.find("process " + std::to_string(GetCurrentProcessId())), std::string::npos) << failure;
  EXPECT_NE(failure.find("TestLock.AWaitThatDoesNotEndFailsNamingTheLockAndItsHolder"), std::string::npos)
      << failure;

  SetEvent(release);
  holder.join();
  // Given back, its holder note is cleared, and it is taken at once.
  EXPECT_EQ(LockHolder(name.c_str()), "");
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

// The drive letters are handed out under one of the ranked locks: asked for
// after a later lock, they are refused at once rather than waited for.
TEST(TestLock, TheDriveLettersTakeTheirPlaceInTheOrder) {
  ScratchFolder folder;
  ExclusiveResource later(LockName().c_str(), LockRank::Input);
  const std::string failure = FailureOf([&] { ScopedDriveLetter drive(folder.path()); });
  EXPECT_NE(failure.find("QuillhavenTestDriveLetters"), std::string::npos) << failure;
  EXPECT_NE(failure.find("order"), std::string::npos) << failure;
}

}  // namespace
}  // namespace qh::test
