#pragma once
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/unique_handle.h"

namespace qh::test {

// A whole program started by a test, with extra environment variables, its
// standard output and error written to `output` when one is named; ended
// (killed, if still running) when the object goes. A program run on the
// stand-in engine that called the engine from a wrong thread then fails the
// test: every whole-program test starts its program here.
class ChildProcess {
public:
  ChildProcess(const std::filesystem::path& program, const std::vector<std::wstring>& args,
               const std::vector<std::pair<std::wstring, std::wstring>>& environment = {},
               const std::filesystem::path& output = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return static_cast<bool>(process_); }
  // The exit code once the process has ended within the time-out.
  std::optional<unsigned long> WaitForExit(std::chrono::milliseconds timeout);
  // Whether the program came to wait in its message loop with nothing to do,
  // its start-up over, within the time-out.
  bool WaitForInputIdle(std::chrono::milliseconds timeout);
  bool Running() const;
  // The process, for what a test does to it beyond waiting.
  HANDLE get() const { return process_.get(); }

private:
  UniqueHandle process_;
  // The stand-in engine's record the program writes (none when its
  // environment names none), and its length before the program started.
  std::filesystem::path standinRecord_;
  uintmax_t recordStart_ = 0;
};

// The processes that run this program (their executable's path, in any case),
// opened to be waited for and ended: one a program started of itself, a
// restart, is no child of the test and is found this way.
std::vector<UniqueHandle> ProcessesOf(const std::filesystem::path& program);

// Ends, when it goes, every process still running the program, so that one a
// program started of itself does not outlive the test that caused it.
class ScopedProgramEnd {
public:
  explicit ScopedProgramEnd(std::filesystem::path program) : program_(std::move(program)) {}
  ~ScopedProgramEnd();
  ScopedProgramEnd(const ScopedProgramEnd&) = delete;
  ScopedProgramEnd& operator=(const ScopedProgramEnd&) = delete;

private:
  std::filesystem::path program_;
};

// The process a window belongs to (0 for no window).
DWORD ProcessOf(HWND window);

// Which top-level windows of a process to find.
enum class Shown { Any, Only };

// The top-level windows of a process, of one class when one is named, from
// one snapshot of the desktop's list: a walk window by window loses its place
// when another program's window goes meanwhile, and finds nothing.
std::vector<HWND> TopWindowsOf(DWORD process, const wchar_t* windowClass = nullptr, Shown shown = Shown::Any);

// Whether a mutex of this name exists: a helper program a test starts holds one
// while it lives, which tells the test its life without a handle to it.
bool NamedMutexExists(const std::wstring& name);

// Quotes one argument the way CommandLineToArgvW splits it back.
std::wstring QuoteArgument(const std::wstring& arg);

// For a test program run as a command: writes as many bytes as the environment
// variable `countVariable` says to its standard error (its standard output,
// with the test program's own lines, goes nowhere), as fast as it can.
void WriteBytesToStandardError(const wchar_t* countVariable);

}  // namespace qh::test
