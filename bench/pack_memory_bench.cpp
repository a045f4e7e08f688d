// Packs an application of 48 files of 4 MiB each (192 MiB, incompressible, as
// pictures and videos are) with the packer and prints the peak heap against
// the content's size and the largest file: the archive goes into the output as
// it is made, so the peak follows the largest file, not the whole archive.
// Run beside the runtime: wine build/bin/pack_memory_bench.exe
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "heap_accounting.h"
#include "tools/packer.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 48;
constexpr size_t kFileSize = size_t{4} << 20;

fs::path ProgramFolder() {
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return fs::path(path).parent_path();
}

}  // namespace

int main() {
  const fs::path folder = fs::temp_directory_path() / ("qh_pack_bench_" + std::to_string(GetCurrentProcessId()));
  fs::create_directories(folder / "app");
  std::mt19937_64 random(1);
  std::string bytes(kFileSize, '\0');
  for (int i = 0; i < kFiles; ++i) {
    for (size_t at = 0; at + 8 <= bytes.size(); at += 8) {
      const uint64_t value = random();
      std::memcpy(bytes.data() + at, &value, 8);
    }
    std::ofstream(folder / "app" / ("f" + std::to_string(i) + ".bin"), std::ios::binary).write(bytes.data(),
                                                                                             bytes.size());
  }
  std::ofstream(folder / "project.json") << R"({"project": {"guid": "{B}"}})";
  bytes = {};

  const int64_t before = g_heapNow.load();
  g_heapPeak = before;
  qh::PackApplication({ProgramFolder() / "quillhaven.exe", folder / "app", folder / "project.json",
                       folder / "app.exe", {}});
  const double mib = 1 << 20;
  std::printf("content %.0f MiB, largest file %.0f MiB, package %.0f MiB\n", kFiles * kFileSize / mib,
              kFileSize / mib, fs::file_size(folder / "app.exe") / mib);
  std::printf("peak heap of the pack: %.1f MiB\n", (g_heapPeak.load() - before) / mib);
  fs::remove_all(folder);
  return 0;
}
