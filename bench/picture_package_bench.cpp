// What a picture or a package costs against what it holds:
//  - a deflate64 entry of 20 MiB behind four million empty fixed blocks;
//  - a large entry expanded (its buffer filled by the entry's bytes);
//  - an animation whose frames ask for no delay at all, shown for a few
//    seconds in a window: the processor time the process spends meanwhile.
// Run by hand under the test display: wine build/bin/picture_package_bench.exe
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "content/zip_archive.h"
#include "support/package_builder.h"
#include "ui/form.h"
#include "ui/image.h"
#include "ui/picture.h"

namespace {

using Clock = std::chrono::steady_clock;

double ProcessSeconds() {
  FILETIME created, exited, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  auto seconds = [](FILETIME time) {
    return static_cast<double>(uint64_t{time.dwHighDateTime} << 32 | time.dwLowDateTime) / 1e7;
  };
  return seconds(kernel) + seconds(user);
}

template <typename Work>
double MedianSeconds(int runs, Work work) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    auto start = Clock::now();
    work();
    times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// Four empty fixed blocks are forty bits: whole bytes, repeated.
std::string EmptyBlocksThenStored(size_t groups, const std::string& content) {
  const std::string four("\x02\x08\x20\x80\x00", 5);
  std::string stream;
  stream.reserve(four.size() * groups + content.size() + 5);
  for (size_t i = 0; i < groups; ++i) stream += four;
  // The last block: stored, `content` (under 64 KiB a block, so several).
  for (size_t at = 0; at < content.size();) {
    size_t piece = std::min<size_t>(65535, content.size() - at);
    bool last = at + piece == content.size();
    stream += static_cast<char>(last ? 1 : 0);  // final bit, type 0, then the byte boundary
    stream += static_cast<char>(piece & 0xFF);
    stream += static_cast<char>(piece >> 8);
    stream += static_cast<char>(~piece & 0xFF);
    stream += static_cast<char>((~piece >> 8) & 0xFF);
    stream.append(content, at, piece);
    at += piece;
  }
  return stream;
}

void ReadEntry(const std::string& archive) {
  qh::ZipArchive zip = qh::ZipArchive::Open(archive);
  std::string bytes = zip.Read(zip.entries()[0]);
  if (bytes.empty()) std::printf("nothing read\n");
}

void EmptyBlocks() {
  const std::string content(20 << 20, 'x');
  std::string archive = qh::test::BuildZip(
      {{.name = "blocks.bin", .content = content, .method = 9, .payload = EmptyBlocksThenStored(1'000'000, content)}});
  double seconds = MedianSeconds(3, [&] { ReadEntry(archive); });
  std::printf("deflate64, 20 MiB behind 4,000,000 empty fixed blocks: %.3f s\n", seconds);
}

void LargeEntries() {
  const std::string zeros(256 << 20, '\0');
  for (uint16_t method : {uint16_t{0}, uint16_t{8}}) {
    std::string archive = qh::test::BuildZip({{.name = "large.bin", .content = zeros, .method = method}});
    double seconds = MedianSeconds(5, [&] { ReadEntry(archive); });
    std::printf("%s entry of 256 MiB expanded: %.3f s\n", method == 0 ? "stored" : "deflated", seconds);
  }
}

void Animation() {
  std::vector<qh::ui::Picture::Frame> frames;
  for (DWORD colour : {0xFFFF0000ul, 0xFF00FF00ul})
    frames.push_back({qh::ui::Pixels{320, 240, std::vector<DWORD>(320 * 240, colour)}, 0});
  qh::ui::Form form(nullptr);
  form.SetBounds(0, 0, 1024, 768);
  auto* image = new qh::ui::Image(&form);
  image->SetParent(&form);
  image->SetAlign(qh::ui::Align::Client);
  image->SetStretch(true);
  image->SetPicture(*qh::ui::Picture::FromFrames(std::move(frames)));
  image->SetAnimate(true);
  form.Show();
  constexpr double kShown = 5;
  auto start = Clock::now();
  double cpu = ProcessSeconds();
  size_t shownFrames = 0, lastFrame = image->CurrentFrame();
  while (std::chrono::duration<double>(Clock::now() - start).count() < kShown) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    if (image->CurrentFrame() != lastFrame) {
      lastFrame = image->CurrentFrame();
      ++shownFrames;
    }
  }
  cpu = ProcessSeconds() - cpu;
  form.Hide();
  std::printf("zero-delay animation in a 1024 x 768 window for %.0f s: %.2f s of processor time (%.0f%% of a core), "
              "at least %zu frame changes seen\n",
              kShown, cpu, 100 * cpu / kShown, shownFrames);
}

}  // namespace

int main() {
  EmptyBlocks();
  LargeEntries();
  Animation();
  return 0;
}
