#pragma once
#include <chrono>
#include <string>
#include <string_view>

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

// The interpreter's command line: the command, and in a shown console what
// happens to the console when it is done.
std::wstring ShellCommandLine(std::wstring_view command, bool showWindow, int windowBehavior);

// Runs the command and returns what a hidden one wrote (its standard output and
// error), a text about its exit code when it wrote nothing, or a fixed line for a
// shown one. A hidden command still running after `limit` is ended with its whole
// process tree and answered with what it wrote so far and the time-out line.
// Throws qh::Failure when it cannot start.
std::wstring RunShellCommand(const ShellCommand& request, std::chrono::milliseconds limit = kShellCommandLimit);

}  // namespace qh
