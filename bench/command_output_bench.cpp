// How fast a hidden shell command's output is read: the command is this program
// again, writing 40 MiB to its standard output as fast as it can, once in
// 64 KiB writes and once as lines of 100 characters through the C library.
// Prints for each the time until the answer, the bytes the command wrote that
// were read, and the read rate. Run by hand under Wine: wine build/bin/command_output_bench.exe
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "common/command_line.h"
#include "common/module_path.h"
#include "shell/services/command_runner.h"

namespace {

constexpr size_t kWritten = 40u << 20;
constexpr wchar_t kWriterSwitch[] = L"--write-output";
constexpr wchar_t kLinesSwitch[] = L"--write-lines";

int WriteLines() {
  char line[101];
  std::memset(line, 'x', 99);
  line[99] = '\n';
  line[100] = '\0';
  for (size_t done = 0; done < kWritten; done += 100) std::fputs(line, stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

int WriteOutput() {
  const std::vector<char> line(64 * 1024, 'x');
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  for (size_t done = 0; done < kWritten; done += line.size()) {
    DWORD written = 0;
    if (!WriteFile(out, line.data(), static_cast<DWORD>(line.size()), &written, nullptr)) return 1;
  }
  return 0;
}

}  // namespace

void Measure(const wchar_t* how, const wchar_t* writerSwitch) {
  const std::wstring command = qh::QuoteCommandLineArgument(qh::RunningExecutablePath()) + L" " + writerSwitch;
  const auto start = std::chrono::steady_clock::now();
  const std::wstring output = qh::RunShellCommand({.command = command});
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const bool timedOut = output.find(L"[Command timed out") != std::wstring::npos;
  // Unless the time limit cut it, the command ended: all it wrote was read,
  // whatever the answer kept of it.
  const double read = timedOut ? static_cast<double>(output.size()) : static_cast<double>(kWritten);
  std::printf("%ls: answer after %.2f s, %zu characters kept, %s; read %.1f MiB at %.1f MB/s\n", how, seconds,
              output.size(), timedOut ? "cut by the time limit" : "the command ended", read / (1 << 20),
              read / seconds / 1e6);
}

int wmain(int argc, wchar_t** argv) {
  if (argc > 1 && std::wcscmp(argv[1], kWriterSwitch) == 0) return WriteOutput();
  if (argc > 1 && std::wcscmp(argv[1], kLinesSwitch) == 0) return WriteLines();
  Measure(L"64 KiB writes", kWriterSwitch);
  Measure(L"100-character lines", kLinesSwitch);
  return 0;
}
