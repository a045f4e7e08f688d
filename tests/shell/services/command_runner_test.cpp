#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <atomic>
#include <optional>

#include "common/command_line.h"
#include "common/failure.h"
#include "common/module_path.h"
#include "common/text.h"
#include "common/unique_handle.h"
#include "shell/services/command_runner.h"
#include "support/child_process.h"
#include "support/import_patch.h"
#include "support/log_capture.h"
#include "support/scratch.h"
#include "support/stop_without_event.h"

namespace qh {
namespace {

using namespace std::chrono_literals;

// The helper programs below are this test program again, running one disabled
// test; they find their shared names through this variable.
constexpr const wchar_t* kHelperVariable = L"QH_COMMAND_HELPER";
// How many bytes the writing helper writes.
constexpr const wchar_t* kCountVariable = L"QH_COMMAND_HELPER_COUNT";
// A handle value the helper tries to write to.
constexpr const wchar_t* kHandleVariable = L"QH_COMMAND_HELPER_HANDLE";

std::wstring HelperName(const wchar_t* suffix) { return GetEnvironmentText(kHelperVariable) + suffix; }

std::wstring HelperCommand(const wchar_t* test) {
  return QuoteCommandLineArgument(RunningExecutablePath()) +
         L" --gtest_also_run_disabled_tests --gtest_filter=CommandHelper." + test;
}

using test::NamedMutexExists;

// The time limit given a command that must have started (Wine starting cmd and
// this program again) before its limit ends it: ten times what a quiet machine
// needs, far below the real limit.
constexpr std::chrono::milliseconds kStartTime = 15s;

bool NamedMutexGoneWithin(const std::wstring& name, std::chrono::milliseconds wait) {
  for (auto end = std::chrono::steady_clock::now() + wait; std::chrono::steady_clock::now() < end; Sleep(50))
    if (!NamedMutexExists(name)) return true;
  return !NamedMutexExists(name);
}

std::wstring FailureOf(const ShellCommand& command) {
  try {
    RunShellCommand(command);
  } catch (const Failure& failure) {
    return failure.message();
  }
  return L"(no failure)";
}

// The waiting helper is the system folder's own, not whatever "timeout" the
// console's current folder or search path offers.
TEST(ShellCommandLineTest, HiddenAndShownConsoles) {
  wchar_t system[MAX_PATH];
  const std::wstring timeout = std::wstring(system, GetSystemDirectoryW(system, MAX_PATH)) + L"\\timeout.exe";
  struct Case {
    bool shown;
    int behavior;
    std::wstring line;
  } cases[] = {
      {false, 3, L"cmd.exe /C dir /b"},
      {false, -1, L"cmd.exe /C dir /b"},
      {true, 0, L"cmd.exe /C dir /b"},
      {true, -1, L"cmd.exe /K dir /b & pause & exit"},
      {true, 3, L"cmd.exe /C dir /b & " + timeout + L" /t 3 /nobreak & exit"},
      {true, 12, L"cmd.exe /C dir /b & " + timeout + L" /t 12 /nobreak & exit"},
      {true, -5, L"cmd.exe /C dir /b & " + timeout + L" /t -5 /nobreak & exit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.shown << " " << c.behavior);
    EXPECT_EQ(ShellCommandLine(L"dir /b", c.shown, c.behavior), c.line);
  }
}

TEST(CommandRunnerTest, OutputAndExitCodes) {
  struct Case {
    const wchar_t* command;
    const wchar_t* output;
  } cases[] = {
      {L"echo hi", L"hi\r\n"},
      {L"exit 3", L"Command executed successfully but produced no output. Exit code: 3"},
      {L"exit -1", L"Command executed successfully but produced no output. Exit code: 4294967295"},
      {L"", L"Command executed successfully but produced no output. Exit code: 0"},
      {L"echo out & echo err 1>&2", L"out \r\nerr \r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(RunShellCommand({.command = c.command}), c.output);
  }
}

TEST(CommandRunnerTest, RunsInTheWorkingFolder) {
  test::ScratchFolder folder;
  folder.Write(L"marker.txt", "x");
  EXPECT_EQ(RunShellCommand({.command = L"dir /b", .workingDir = folder.str()}), L"marker.txt\r\n");
}

// Far more than one read and than the pipe holds: nothing lost at the seams,
// and the command never stalls on a full pipe.
TEST(CommandRunnerTest, LongOutputArrivesWhole) {
  std::wstring output = RunShellCommand({.command = L"for /L %i in (1,1,3000) do @echo line%i"});
  std::wstring expected;
  for (int i = 1; i <= 3000; ++i) expected += L"line" + std::to_wstring(i) + L"\r\n";
  EXPECT_EQ(output, expected);
}

TEST(CommandRunnerTest, RefusalsAndStartFailures) {
  EXPECT_EQ(FailureOf({.command = std::wstring(L"echo a\0b", 8)}), L"Invalid NUL character in command");
  EXPECT_EQ(FailureOf({.command = L"echo a", .workingDir = std::wstring(L"C:\\\0x", 5)}),
            L"Invalid NUL character in workingDir");

  test::ScratchFolder folder;
  std::wstring message = FailureOf({.command = L"echo a", .workingDir = folder.str() + L"\\missing"});
  const std::wstring prefix = L"Failed to execute command: ";
  ASSERT_TRUE(StartsWith(message, prefix)) << message;
  ASSERT_GT(message.size(), prefix.size());
  EXPECT_NE(message.back(), L'.');
  EXPECT_GT(message.back(), L' ');
}

TEST(CommandRunnerTest, EndsAWriterThatNeverStopsWithItsTree) {
  test::ScopedEnvironment helper(kHelperVariable, (L"QhCommandTest" + std::to_wstring(GetCurrentProcessId())).c_str());
  auto start = std::chrono::steady_clock::now();
  // cmd starts the writer: the writer is the runner's grandchild.
  // Long enough for Wine to start cmd and the writer on a busy machine, far
  // below the real limit.
  std::wstring output = RunShellCommand({.command = HelperCommand(L"DISABLED_WriteForever")}, kStartTime);
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took, kStartTime + 45s);
  EXPECT_NE(output.find(L"x\r\n"), std::wstring::npos);
  const std::wstring line = L"\r\n[Command timed out after 30 seconds]";
  ASSERT_GE(output.size(), line.size());
  EXPECT_EQ(output.substr(output.size() - line.size()), line);
  EXPECT_TRUE(NamedMutexGoneWithin(HelperName(L"Writer"), 30s)) << "the writer still runs";
}

TEST(CommandRunnerTest, ReturnsOnceCmdEndedThoughAGrandchildHoldsThePipe) {
  test::ScopedEnvironment helper(kHelperVariable, (L"QhCommandTest" + std::to_wstring(GetCurrentProcessId())).c_str());
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, HelperName(L"Release").c_str());
  ASSERT_NE(release, nullptr);
  auto start = std::chrono::steady_clock::now();
  std::wstring output = RunShellCommand({.command = HelperCommand(L"DISABLED_LeaveHolder")}, 60s);
  auto took = std::chrono::steady_clock::now() - start;
  bool holderAlive = NamedMutexExists(HelperName(L"Holder"));
  SetEvent(release);
  EXPECT_TRUE(holderAlive) << "the grandchild was meant to outlive cmd";
  EXPECT_LT(took, 30s);  // the holder would keep the pipe for a minute
  EXPECT_NE(output.find(L"holder started"), std::wstring::npos) << WideToUtf8(output);
  EXPECT_EQ(output.find(L"[Command timed out"), std::wstring::npos);
  EXPECT_TRUE(NamedMutexGoneWithin(HelperName(L"Holder"), 30s));
  CloseHandle(release);
}

// The command gets its own pipe ends and nothing else the host holds open and
// inheritable (here a pipe of another operation): its helper, started by cmd
// as cmd's own commands are, tries to write to that pipe.
TEST(CommandRunnerTest, TheCommandInheritsOnlyItsOwnPipe) {
  SECURITY_ATTRIBUTES inheritable{sizeof(inheritable), nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, &inheritable, 0));
  const UniqueHandle reader(readEnd);
  const UniqueHandle writer(writeEnd);
  test::ScopedEnvironment handle(kHandleVariable, std::to_wstring(reinterpret_cast<uintptr_t>(writeEnd)).c_str());
  const std::wstring output = RunShellCommand({.command = HelperCommand(L"DISABLED_WriteToHandle")}, 60s);
  EXPECT_NE(output.find(L"helper ran"), std::wstring::npos) << WideToUtf8(output);
  DWORD available = 0;
  ASSERT_TRUE(PeekNamedPipe(reader.get(), nullptr, 0, nullptr, &available, nullptr));
  EXPECT_EQ(available, 0u) << "the command wrote into a pipe it was never given";
}

BOOL WINAPI RefuseJob(HANDLE, HANDLE) {
  SetLastError(ERROR_ACCESS_DENIED);
  return FALSE;
}

// Stopped, the command ends at once with every process it started, however
// long its limit: also when the stop could not make its event, and when the
// command could not be put in its job (which the debug log then says).
TEST(CommandRunnerTest, AStopEndsTheTreeAtOnce) {
  enum class Way { Usual, StopWithoutEvent, NoJob };
  for (const Way way : {Way::Usual, Way::StopWithoutEvent, Way::NoJob}) {
    SCOPED_TRACE(static_cast<int>(way));
    test::ScopedEnvironment helper(
        kHelperVariable,
        (L"QhCommandStop" + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(static_cast<int>(way)))
            .c_str());
    std::optional<StopSignal> stop;
    if (way == Way::StopWithoutEvent) {
      test::MakeStopWithoutEvent(stop);
      ASSERT_EQ(stop->handle(), nullptr);
    } else {
      stop.emplace();
    }
    std::optional<test::ScopedImportPatch> noJob;
    if (way == Way::NoJob) {
      noJob.emplace("kernel32.dll", "AssignProcessToJobObject", reinterpret_cast<void*>(RefuseJob));
      ASSERT_TRUE(noJob->patched());
    }
    test::LogCapture log;
    std::atomic<std::chrono::steady_clock::time_point> stopped{};
    std::thread stopper([&] {
      // Once the writer, cmd's child, runs.
      for (int i = 0; i < 2400 && !NamedMutexExists(HelperName(L"Writer")); ++i) Sleep(25);
      stopped = std::chrono::steady_clock::now();
      stop->Stop();
    });
    std::wstring failure;
    try {
      RunShellCommand({.command = HelperCommand(L"DISABLED_WriteForever")}, 60s, &*stop);
    } catch (const Failure& error) {
      failure = error.message();
    }
    const auto returned = std::chrono::steady_clock::now();
    stopper.join();
    EXPECT_EQ(failure, kCommandStopped);
    EXPECT_LT(returned - stopped.load(), 20s);
    EXPECT_TRUE(NamedMutexGoneWithin(HelperName(L"Writer"), 30s)) << "the writer still runs";
    EXPECT_EQ(log.Contains(L"RunShellCommand: the command could not be put in a job ("), way == Way::NoJob);
  }
}

// The output is kept up to the limit and the answer says when it was cut; the
// command itself runs to its end however much it writes.
TEST(CommandRunnerTest, OutputIsKeptUpToTheLimit) {
  constexpr size_t kLimit = 1000;
  struct Case {
    size_t written;
    size_t longest;
    std::wstring cutLine;
  } cases[] = {
      {kLimit - 1, kLimit, L""},
      {kLimit, kLimit, L""},
      {kLimit + 1, kLimit, L"\r\n[Output cut at 1000 bytes]"},
      {300000, kLimit, L"\r\n[Output cut at 1000 bytes]"},
      // The real limit, and far more than a pipe holds: read as it comes,
      // or the time limit would cut it first.
      {40u << 20, kLongestCommandOutput, L"\r\n[Output cut at 16 MiB]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    test::ScopedEnvironment count(kCountVariable, std::to_wstring(c.written).c_str());
    const std::wstring output =
        RunShellCommand({.command = HelperCommand(L"DISABLED_WriteBytes") + L" >nul"}, kShellCommandLimit, nullptr,
                        c.longest);
    const size_t kept = c.written < c.longest ? c.written : c.longest;
    ASSERT_EQ(output.size(), kept + c.cutLine.size()) << WideToUtf8(output.substr(0, 400));
    EXPECT_TRUE(output.starts_with(std::wstring(kept, L'x')));
    EXPECT_EQ(output.substr(kept), c.cutLine);
  }
}

// A command that writes without a pause keeps the pipe always full: its time
// limit and a stop still end it.
TEST(CommandRunnerTest, AWriterWithoutPauseIsStillEnded) {
  test::ScopedEnvironment count(kCountVariable, std::to_wstring(uint64_t{1} << 40).c_str());
  const std::wstring command = HelperCommand(L"DISABLED_WriteBytes") + L" >nul";
  auto start = std::chrono::steady_clock::now();
  // Long enough for the helper to start and write past the limit on a loaded
  // machine: the cut must be there before the time-out.
  const std::wstring output = RunShellCommand({.command = command}, kStartTime, nullptr, 1000);
  EXPECT_LT(std::chrono::steady_clock::now() - start, kStartTime + 45s);
  EXPECT_TRUE(output.ends_with(L"[Output cut at 1000 bytes]\r\n[Command timed out after 30 seconds]"))
      << WideToUtf8(output.substr(std::min<size_t>(1000, output.size())));

  StopSignal stop;
  std::thread stopper([&] {
    Sleep(1500);
    stop.Stop();
  });
  start = std::chrono::steady_clock::now();
  std::wstring failure;
  try {
    RunShellCommand({.command = command}, 60s, &stop, 1000);
  } catch (const Failure& error) {
    failure = error.message();
  }
  stopper.join();
  EXPECT_EQ(failure, kCommandStopped);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);  // the limit is a minute
}

// The helpers: run only as the command's programs.
TEST(CommandHelper, DISABLED_WriteForever) {
  HANDLE alive = CreateMutexW(nullptr, FALSE, HelperName(L"Writer").c_str());
  for (int i = 0; i < 6000; ++i) {  // ends by itself after about a minute, should the runner fail
    std::fputs("x\n", stdout);
    std::fflush(stdout);
    Sleep(10);
  }
  CloseHandle(alive);
}

TEST(CommandHelper, DISABLED_LeaveHolder) {
  STARTUPINFOW startup{sizeof(startup)};
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  std::wstring line = HelperCommand(L"DISABLED_HoldPipe");
  PROCESS_INFORMATION info{};
  ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info));
  // Ends only once the holder runs, so the holder has the pipe when cmd ends.
  for (int i = 0; i < 200 && !NamedMutexExists(HelperName(L"Holder")); ++i) Sleep(25);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
}

TEST(CommandHelper, DISABLED_HoldPipe) {
  HANDLE alive = CreateMutexW(nullptr, FALSE, HelperName(L"Holder").c_str());
  std::fputs("holder started\n", stdout);
  std::fflush(stdout);
  HANDLE release = OpenEventW(SYNCHRONIZE, FALSE, HelperName(L"Release").c_str());
  WaitForSingleObject(release, 60000);
  if (release) CloseHandle(release);
  CloseHandle(alive);
}

// To its standard error only: the test program's own lines go to its standard
// output, which the command sends nowhere.
TEST(CommandHelper, DISABLED_WriteBytes) {
  test::WriteBytesToStandardError(kCountVariable);
}

TEST(CommandHelper, DISABLED_WriteToHandle) {
  const auto handle = reinterpret_cast<HANDLE>(std::stoull(GetEnvironmentText(kHandleVariable)));
  DWORD written = 0;
  WriteFile(handle, "leak", 4, &written, nullptr);
  std::fputs("helper ran\n", stdout);
  std::fflush(stdout);
}

}  // namespace
}  // namespace qh
