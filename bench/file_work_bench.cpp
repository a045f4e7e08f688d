// The long file work the bridge runs on workers: a 1 GiB copy (the system's
// copy against the one in pieces that can be stopped), a listing and a deletion
// of a tree of 100,000 files, and how soon each stops once asked to. Works in
// the temporary folder and removes what it made.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "bridge/file_copy.h"
#include "bridge/file_operations.h"
#include "bridge/folder_tree.h"
#include "common/failure.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Runs `work` with a stop that is set after `after`; the time from the stop to
// the work's end.
template <typename Work>
double StopLatency(std::chrono::milliseconds after, Work work) {
  std::atomic<bool> stop{false};
  Clock::time_point stopped;
  std::thread worker([&] {
    try {
      work([&] { return stop.load(); });
    } catch (const qh::Failure&) {
    }
  });
  std::this_thread::sleep_for(after);
  stopped = Clock::now();
  stop = true;
  worker.join();
  return Seconds(stopped);
}

}  // namespace

int main() {
  const fs::path root = fs::temp_directory_path() / ("qh-file-work-bench-" + std::to_string(GetCurrentProcessId()));
  fs::create_directories(root);
  const std::wstring source = (root / L"big.bin").wstring();
  {
    HANDLE file = CreateFileW(source.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    LARGE_INTEGER size;
    size.QuadPart = 1ll << 30;
    SetFilePointerEx(file, size, nullptr, FILE_BEGIN);
    SetEndOfFile(file);
    CloseHandle(file);
  }
  const std::wstring target = (root / L"copy.bin").wstring();
  auto start = Clock::now();
  CopyFileW(source.c_str(), target.c_str(), FALSE);
  std::printf("1 GiB copy, system's copy:  %.2f s\n", Seconds(start));
  DeleteFileW(target.c_str());
  start = Clock::now();
  qh::bridge::CopyFileInPieces(source, target, {});
  std::printf("1 GiB copy, in pieces:      %.2f s\n", Seconds(start));
  DeleteFileW(target.c_str());
  std::printf("1 GiB copy, stopped after 0.3 s: ends %.3f s after the stop\n",
              StopLatency(std::chrono::milliseconds(300),
                          [&](const qh::bridge::StopCheck& stop) { qh::bridge::CopyFileInPieces(source, target, stop); }));
  std::printf("                            target left: %s\n", fs::exists(target) ? "yes" : "no");
  DeleteFileW(source.c_str());

  const fs::path tree = root / L"tree";
  start = Clock::now();
  for (int folder = 0; folder < 100; ++folder) {
    const fs::path sub = tree / std::to_wstring(folder);
    fs::create_directories(sub);
    for (int file = 0; file < 1000; ++file) {
      HANDLE made = CreateFileW((sub / (std::to_wstring(file) + L".txt")).c_str(), GENERIC_WRITE, 0, nullptr,
                                CREATE_NEW, 0, nullptr);
      CloseHandle(made);
    }
  }
  std::printf("100,000 files made:         %.2f s\n", Seconds(start));
  start = Clock::now();
  const size_t listed = qh::bridge::ListFolderFiles(tree.wstring(), L"*.txt", true).size();
  std::printf("listing of %zu files:     %.2f s\n", listed, Seconds(start));
  std::printf("listing stopped after 0.2 s: ends %.3f s after the stop\n",
              StopLatency(std::chrono::milliseconds(200), [&](const qh::bridge::StopCheck& stop) {
                qh::bridge::ListFolderFiles(tree.wstring(), L"*.txt", true, stop);
              }));
  std::printf("deletion stopped after 0.2 s: ends %.3f s after the stop\n",
              StopLatency(std::chrono::milliseconds(200), [&](const qh::bridge::StopCheck& stop) {
                qh::bridge::DeleteFolderTree(tree.wstring(), stop);
              }));
  start = Clock::now();
  qh::bridge::DeleteFolderTree(tree.wstring());
  std::printf("deletion of the rest:       %.2f s\n", Seconds(start));
  std::error_code ignored;
  fs::remove_all(root, ignored);
  return 0;
}
