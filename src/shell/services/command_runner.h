#pragma once
#include <chrono>
#include <string>
#include <string_view>

#include "common/stop_signal.h"

namespace qh {

// A command line for the command interpreter, as the page asks for it.
struct ShellCommand {
  std::wstring command;
  // Empty: the host's current folder.
  std::wstring workingDir;
  // Shown: a console of its own that the host does not wait for.
  bool showWindow = false;
  // Shown only: 0 closes when done, -1 waits for a key, N waits N seconds.
  int windowBehavior = 3;
};

inline constexpr std::chrono::milliseconds kShellCommandLimit{30000};
// The most output a hidden command's answer keeps (16 MiB); the rest is read
// and dropped, so the command is never held up by a full pipe.
inline constexpr size_t kLongestCommandOutput = 16 * 1024 * 1024;

// The failure of a hidden command that was stopped.
inline constexpr std::wstring_view kCommandStopped = L"The command was stopped";

// The interpreter's command line: the command, and in a shown console what
// happens to the console when it is done.
std::wstring ShellCommandLine(std::wstring_view command, bool showWindow, int windowBehavior);

// Runs the command and returns what a hidden one wrote (its standard output and
// error, read as fast as it writes them; past `longestOutput` bytes cut, with a
// line that says so), a text about its exit code when it wrote nothing, or a
// fixed line for a shown one. A hidden command still running after `limit` is
// ended with its whole process tree and answered with what it wrote so far and
// the time-out line; one that `stop` stops is ended the same way at once and
// throws qh::Failure(kCommandStopped). Throws qh::Failure when it cannot start.
std::wstring RunShellCommand(const ShellCommand& request, std::chrono::milliseconds limit = kShellCommandLimit,
                             StopSignal* stop = nullptr, size_t longestOutput = kLongestCommandOutput);

}  // namespace qh
