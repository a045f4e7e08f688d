// Loads a packaged application of 10,000 files (about 100 MiB of archive) into
// the content store and compares it with the least a loader on one thread must
// do: inflate every entry and decipher the enciphered ones. Prints the store's
// peak memory against the content's size and the median lookup time; the last
// line is the parallel load ratio, the store's load time against that
// single-threaded baseline, with the number of logical processors beside it.
#include <windows.h>
#include <intrin.h>
#include <malloc.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "common/log.h"
#include "common/work_pool.h"
#include "content/appended_archive.h"
#include "content/content_store.h"
#include "content/html_encryption.h"
#include "content/zip_archive.h"
#include "support/package_builder.h"
#include "heap_accounting.h"

namespace {

using Clock = std::chrono::steady_clock;

// Time spent and processor time of the whole process (every thread, user and
// kernel), in seconds: on a shared machine the gap between them is time spent
// waiting for a processor.
struct Spent {
  double wall = 0;
  double cpu = 0;
  double kernel = 0;
};

double Seconds(FILETIME time) {
  return static_cast<double>(uint64_t{time.dwHighDateTime} << 32 | time.dwLowDateTime) / 1e7;
}

Spent ProcessTimes() {
  FILETIME created, exited, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  return {0, Seconds(kernel) + Seconds(user), Seconds(kernel)};
}

template <typename Work>
Spent Measure(Work work) {
  auto start = Clock::now();
  Spent before = ProcessTimes();
  work();
  Spent after = ProcessTimes();
  return {std::chrono::duration<double>(Clock::now() - start).count(), after.cpu - before.cpu,
          after.kernel - before.kernel};
}
constexpr int kFiles = 10000;
constexpr wchar_t kPassword[] = L"{6B1F0C2E-8A47-4C55-9E3B-5D2A7F9E0C41}";

class Random {
public:
  uint64_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return state_;
  }
  size_t Below(size_t limit) { return static_cast<size_t>(Next() % limit); }

private:
  uint64_t state_ = 0x9E3779B97F4A7C15ull;
};

// Page-like text: words, markup and line breaks, which deflate to about a third.
std::string MakeText(Random& random, size_t size) {
  static const char* kWords[] = {"function", "return", "const", "let", "var", "if", "else", "for", "while",
                                 "<div", "class=\"", "</div>", "<span>", "</span>", "{", "}", "(", ")", ";",
                                 "document", "window", "element", "style", "color:", "margin:", "padding:",
                                 "0px", "auto", "true", "false", "null", "this", "new", "Array", "Object",
                                 "the", "of", "and", "to", "in", "is", "it", "that", "was", "for", "on",
                                 "are", "with", "as", "his", "they", "be", "at", "one", "have", "from"};
  std::string text;
  text.reserve(size + 16);
  while (text.size() < size) {
    text += kWords[random.Below(std::size(kWords))];
    text += random.Below(12) == 0 ? '\n' : ' ';
    if (random.Below(5) == 0) text += std::to_string(random.Next() % 100000);
  }
  text.resize(size);
  return text;
}

std::string MakeBinary(Random& random, size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; i += 8) {
    uint64_t value = random.Next();
    std::memcpy(&bytes[i], &value, std::min<size_t>(8, size - i));
  }
  bytes[0] = '\x89';  // never valid UTF-8
  return bytes;
}

struct Built {
  std::wstring exePath;
  std::vector<std::wstring> names;  // store names
  uint64_t contentBytes = 0;        // plaintext bytes the store ends up holding
  uint64_t archiveBytes = 0;
};

Built BuildPackage(const std::filesystem::path& folder) {
  Random random;
  std::vector<qh::test::ZipItem> items;
  items.reserve(kFiles);
  Built built;
  for (int i = 0; i < kFiles; ++i) {
    bool text = i % 5 < 3;  // 60% text, 40% binary
    bool enciphered = i % 10 == 7;
    // Sizes spread from a few hundred bytes to about 40 KiB.
    size_t size = text ? 600 + random.Below(28000) : 400 + random.Below(34000);
    std::string name = (text ? "pages/p" : "assets/a") + std::to_string(i) + (text ? ".html" : ".png");
    std::string content = text ? MakeText(random, size) : MakeBinary(random, size);
    built.contentBytes += content.size();
    built.names.emplace_back(name.begin(), name.end());
    if (enciphered) {
      content = qh::THTMLEncryption::EncryptBytes(content, kPassword);
      name += ".qhvx";
    }
    items.push_back({.name = name, .content = std::move(content)});
  }
  std::string archive = qh::test::BuildZip(items);
  built.archiveBytes = archive.size();
  items.clear();
  built.exePath = (folder / L"bench_app.exe").wstring();
  std::ofstream out(std::filesystem::path(built.exePath), std::ios::binary);
  std::string exe = qh::test::SyntheticExe();
  out.write(exe.data(), static_cast<std::streamsize>(exe.size()));
  out.write(archive.data(), static_cast<std::streamsize>(archive.size()));
  return built;
}

// The least any loader has to do: map the file, inflate each entry into memory
// of its own and decipher the enciphered ones. Results are kept until the end,
// as a store keeps them.
void Baseline(const std::wstring& exePath) {
  qh::AppendedData overlay;
  {
    qh::ScopedLogSink quiet([](std::wstring_view) {});
    qh::ExtractAppendedZipToStream(exePath, overlay);
  }
  qh::ZipArchive archive = qh::ZipArchive::Open(overlay.bytes());
  std::string_view data = overlay.bytes();
  std::vector<std::unique_ptr<char[]>> kept;
  std::vector<std::string> deciphered;
  kept.reserve(archive.entries().size());
  for (const qh::ZipEntry& entry : archive.entries()) {
    uint64_t at = entry.localHeader;
    uint16_t nameLength, extraLength;
    std::memcpy(&nameLength, data.data() + at + 26, 2);
    std::memcpy(&extraLength, data.data() + at + 28, 2);
    const char* input = data.data() + at + 30 + nameLength + extraLength;
    auto output = std::make_unique_for_overwrite<char[]>(entry.size);
    z_stream stream{};
    inflateInit2(&stream, -MAX_WBITS);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input));
    stream.avail_in = static_cast<uInt>(entry.compressedSize);
    stream.next_out = reinterpret_cast<Bytef*>(output.get());
    stream.avail_out = static_cast<uInt>(entry.size);
    inflate(&stream, Z_FINISH);
    inflateEnd(&stream);
    if (entry.name.ends_with(L".qhvx")) {
      deciphered.push_back(qh::THTMLEncryption::DecryptBytes({output.get(), entry.size}, kPassword));
      output.reset();
    }
    kept.push_back(std::move(output));
  }
}

// What the machine gives at best: bare inflate on the workers, into fresh
// memory or into memory touched beforehand (so without the page faults). On a
// machine shared with other work, this is the ceiling a parallel load can reach.
double ParallelInflate(const std::wstring& exePath, bool pretouched, size_t workers) {
  qh::AppendedData overlay;
  {
    qh::ScopedLogSink quiet([](std::wstring_view) {});
    qh::ExtractAppendedZipToStream(exePath, overlay);
  }
  qh::ZipArchive archive = qh::ZipArchive::Open(overlay.bytes());
  std::string_view data = overlay.bytes();
  const auto& entries = archive.entries();
  std::vector<std::unique_ptr<char[]>> kept(entries.size());
  if (pretouched)
    for (size_t i = 0; i < entries.size(); ++i) {
      kept[i] = std::make_unique<char[]>(entries[i].size);
    }
  auto start = Clock::now();
  qh::ForEachOnWorkers(entries.size(), workers, [&](size_t i) {
    const qh::ZipEntry& entry = entries[i];
    uint64_t at = entry.localHeader;
    uint16_t nameLength, extraLength;
    std::memcpy(&nameLength, data.data() + at + 26, 2);
    std::memcpy(&extraLength, data.data() + at + 28, 2);
    const char* input = data.data() + at + 30 + nameLength + extraLength;
    if (!pretouched) kept[i] = std::make_unique_for_overwrite<char[]>(entry.size);
    z_stream stream{};
    inflateInit2(&stream, -MAX_WBITS);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input));
    stream.avail_in = static_cast<uInt>(entry.compressedSize);
    stream.next_out = reinterpret_cast<Bytef*>(kept[i].get());
    stream.avail_out = static_cast<uInt>(entry.size);
    inflate(&stream, Z_FINISH);
    inflateEnd(&stream);
  });
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

Spent StoreLoad(const std::wstring& exePath, int64_t* peakHeap) {
  int64_t heapBefore = g_heapNow.load();
  g_heapPeak = heapBefore;
  auto store = std::make_unique<qh::ContentStore>(kPassword);
  Spent spent = Measure([&] {
    if (store->LoadZipFromExe(exePath)) std::printf("the archive could not be loaded\n");
  });
  *peakHeap = g_heapPeak.load() - heapBefore;
  return spent;
}

// Nanoseconds per time-stamp tick, measured against the steady clock.
double NanosecondsPerTick() {
  auto start = Clock::now();
  uint64_t ticks = __rdtsc();
  while (Clock::now() - start < std::chrono::milliseconds(200)) {
  }
  uint64_t elapsedTicks = __rdtsc() - ticks;
  return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / static_cast<double>(elapsedTicks);
}

}  // namespace

int main() {
  std::filesystem::path folder = std::filesystem::temp_directory_path() / L"qh_content_bench";
  std::filesystem::create_directories(folder);
  std::printf("building the package...\n");
  Built built = BuildPackage(folder);
  std::printf("archive: %.1f MiB, %d files, content %.1f MiB\n", built.archiveBytes / 1048576.0, kFiles,
              built.contentBytes / 1048576.0);

  // Best of five for each, alternating, so neither side is favoured by a warm
  // cache or a busy neighbour.
  Spent baseline{1e9, 1e9, 1e9}, load{1e9, 1e9, 1e9};
  int64_t peakHeap = 0;
  auto best = [](Spent& kept, Spent now) {
    if (now.wall < kept.wall) kept = now;
  };
  for (int round = 0; round < 5; ++round) {
    best(baseline, Measure([&] { Baseline(built.exePath); }));
    best(load, StoreLoad(built.exePath, &peakHeap));
  }
  for (size_t workers : {size_t{1}, size_t{0}})
    for (bool touched : {false, true}) {
      double best = 1e9;
      for (int round = 0; round < 3; ++round) best = std::min(best, ParallelInflate(built.exePath, touched, workers));
      std::printf("bare inflate on %zu thread(s), %s: %.1f ms\n", workers ? workers : qh::LogicalProcessorCount(),
                  touched ? "memory touched before" : "fresh memory", best);
    }
  double content = static_cast<double>(built.contentBytes);
  std::printf("bare inflate and decipher, one thread: %.1f ms (processor %.1f ms, of it kernel %.1f ms)\n",
              baseline.wall * 1000, baseline.cpu * 1000, baseline.kernel * 1000);
  std::printf("store load:                           %.1f ms (processor %.1f ms, of it kernel %.1f ms)\n",
              load.wall * 1000, load.cpu * 1000, load.kernel * 1000);
  std::printf("processor-time ratio: %.3f\n", load.cpu / baseline.cpu);
  std::printf("peak heap of the store against the content: %.3f (%.1f MiB for %.1f MiB)\n", peakHeap / content,
              peakHeap / 1048576.0, content / 1048576.0);

  qh::ContentStore store(kPassword);
  if (store.LoadZipFromExe(built.exePath)) std::printf("the archive could not be loaded\n");
  Random random;
  std::vector<const std::wstring*> asked(10000);
  for (auto& name : asked) name = &built.names[random.Below(built.names.size())];
  double nsPerTick = NanosecondsPerTick();
  auto medianLookup = [&] {
    std::vector<double> times;
    times.reserve(asked.size());
    for (const std::wstring* name : asked) {
      uint64_t begin = __rdtsc();
      const qh::ContentEntry* entry = store.Find(*name);
      uint64_t end = __rdtsc();
      if (!entry) std::printf("not found: %ls\n", name->c_str());
      times.push_back(static_cast<double>(end - begin) * nsPerTick);
    }
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    return times[times.size() / 2];
  };
  std::printf("median lookup: %.0f ns\n", medianLookup());
  {
    // With a reader of the debug lines, each lookup also composes its two lines.
    qh::ScopedLogSink reader([](std::wstring_view) {});
    std::printf("median lookup while its debug lines are read: %.0f ns\n", medianLookup());
  }

  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  std::printf("parallel load ratio: %.3f (%zu logical processors)\n", load.wall / baseline.wall,
              qh::LogicalProcessorCount());
  return 0;
}
