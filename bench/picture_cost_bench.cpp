// What a crafted picture file costs against what it holds, and what a large
// menu costs to clear and rebuild:
//  - each picture decoded (the GIF also taken into a picture and drawn into its
//    bitmap) in a process of its own: the peak of the heap it asks for, the
//    peak of the whole process's memory (the system's imaging component and
//    its own heap too), and time;
//  - 2,000 menu pictures naming one file of the folder of 4 MiB that is no
//    picture, under three spellings: time;
//  - a menu bar of 50,000 items: the time to build it, then to clear and
//    rebuild it.
// Run by hand under the test display: wine build/bin/picture_cost_bench.exe
#include <windows.h>
#include <objbase.h>
#include <malloc.h>
#include <psapi.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

#include "content/content_store.h"
#include "content/image_collection.h"
#include "content/picture_decoder.h"
#include "support/crafted_pictures.h"
#include "support/import_patch.h"
#include "ui/form.h"
#include "ui/menu.h"
#include "ui/picture.h"

namespace {

using Clock = std::chrono::steady_clock;

// The C runtime's heap, counted where this program asks for it: operator new
// and the picture libraries (libpng, libjpeg, zlib) alike. The system's imaging
// component and the bitmaps GDI makes are not counted; a bitmap's size is given
// beside.
std::atomic<int64_t> g_heapNow{0}, g_heapPeak{0};
void* g_malloc = nullptr;
void* g_calloc = nullptr;
void* g_realloc = nullptr;
void* g_free = nullptr;

void Counted(int64_t change) {
  const int64_t now = g_heapNow += change;
  int64_t peak = g_heapPeak.load();
  while (now > peak && !g_heapPeak.compare_exchange_weak(peak, now)) {
  }
}
int64_t SizeOf(void* block) { return block ? static_cast<int64_t>(_msize(block)) : 0; }

void* __cdecl CountedMalloc(size_t size) {
  void* block = reinterpret_cast<void*(__cdecl*)(size_t)>(g_malloc)(size);
  Counted(SizeOf(block));
  return block;
}
void* __cdecl CountedCalloc(size_t count, size_t size) {
  void* block = reinterpret_cast<void*(__cdecl*)(size_t, size_t)>(g_calloc)(count, size);
  Counted(SizeOf(block));
  return block;
}
void* __cdecl CountedRealloc(void* old, size_t size) {
  const int64_t before = SizeOf(old);
  void* block = reinterpret_cast<void*(__cdecl*)(void*, size_t)>(g_realloc)(old, size);
  if (block || !size) Counted(SizeOf(block) - before);
  return block;
}
void __cdecl CountedFree(void* block) {
  Counted(-SizeOf(block));
  reinterpret_cast<void(__cdecl*)(void*)>(g_free)(block);
}

double MegabytesPrivatePeak() { return static_cast<double>(g_heapPeak.load()) / (1 << 20); }

// The most memory the whole process has held, in MB (its peak working set).
double ProcessPeakMegabytes() {
  PROCESS_MEMORY_COUNTERS counters{sizeof(counters)};
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters))) return -1;
  return static_cast<double>(counters.PeakWorkingSetSize) / (1 << 20);
}

double Seconds(const std::function<void()>& work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Decodes `file` (made before the measure starts) and says what it cost.
void Picture(const char* what, const std::string& file, bool shown = false) {
  qh::test::ScopedImportPatch counted[] = {
      {"msvcrt.dll", "malloc", reinterpret_cast<void*>(&CountedMalloc), &g_malloc},
      {"msvcrt.dll", "calloc", reinterpret_cast<void*>(&CountedCalloc), &g_calloc},
      {"msvcrt.dll", "realloc", reinterpret_cast<void*>(&CountedRealloc), &g_realloc},
      {"msvcrt.dll", "free", reinterpret_cast<void*>(&CountedFree), &g_free},
  };
  for (const auto& patch : counted)
    if (!patch.patched()) std::printf("the heap is not counted\n");
  const double before = MegabytesPrivatePeak();
  const double processBefore = ProcessPeakMegabytes();
  bool decoded = false;
  const double seconds = Seconds([&] {
    std::optional<qh::DecodedImage> image = qh::DecodePicture(file);
    decoded = image.has_value();
    if (image && shown) {
      std::optional<qh::ui::Picture> picture = qh::ui::Picture::FromDecoded(std::move(*image));
      if (!picture || !picture->Bitmap(0)) std::printf("not shown\n");
    }
  });
  std::printf("%s, %zu bytes: %s in %.3f s, heap peak %.0f MB%s, process peak %.0f MB over its %.0f MB\n", what,
              file.size(), decoded ? "decoded" : "refused", seconds, MegabytesPrivatePeak() - before,
              shown ? " and the bitmap's 244 MB" : "", ProcessPeakMegabytes() - processBefore, processBefore);
}

void MenuPictures() {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / L"qh-picture-cost-bench";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / L"icon.png", std::ios::binary) << std::string(4 << 20, 'x');
  qh::ContentStore store;
  qh::ImageCollection pictures(store, folder);
  const wchar_t* spellings[] = {L"icon.png", L"ICON.png", L"icon.png."};
  const double seconds = Seconds([&] {
    for (int item = 0; item < 2000; ++item) pictures.LoadImageIntoCollection(spellings[item % 3]);
  });
  std::printf("2,000 menu pictures naming a file of 4 MiB that is no picture, three spellings: %.3f s\n", seconds);
  std::filesystem::remove_all(folder);
}

// The items, then the system's menu made from them (on first use), for a menu
// bar shown on a form and for a pop-up menu.
template <typename Menu>
void LargeMenu(const char* what) {
  constexpr int kItems = 50000;
  qh::ui::Form form(nullptr);
  auto* menu = new Menu(&form);
  if constexpr (std::is_same_v<Menu, qh::ui::MainMenu>) {
    form.SetMenu(menu);
    form.Handle();
  }
  auto build = [&] {
    double items = Seconds([&] {
      const qh::ui::Menu::ChangeBatch batch(*menu);
      for (int i = 0; i < kItems; ++i) menu->Items().Add(*new qh::ui::MenuItem(&form, L"Item"));
    });
    double made = Seconds([&] {
      if (GetMenuItemCount(menu->Handle()) != kItems) std::printf("the menu is not whole\n");
    });
    return std::pair{items, made};
  };
  const auto built = build();
  double cleared = 0;
  std::pair<double, double> rebuilt;
  const double again = Seconds([&] {
    cleared = Seconds([&] {
      const qh::ui::Menu::ChangeBatch batch(*menu);
      menu->Items().Clear();
    });
    rebuilt = build();
  });
  const double freed = Seconds([&] { delete menu; });
  std::printf("%s of 50,000 items: built in %.3f s (items %.3f s, the system's menu %.3f s); cleared and rebuilt in "
              "%.3f s (cleared %.3f s, items %.3f s, the system's menu %.3f s); freed in %.3f s\n",
              what, built.first + built.second, built.first, built.second, again, cleared, rebuilt.first,
              rebuilt.second, freed);
}

void Run(const std::string& which) {
  if (which == "png-text")
    Picture("1 x 1 PNG behind 250 zTXt and 250 iTXt chunks of 16 MB each",
            qh::test::TextChunksPng(qh::test::SquarePng(1, 0x3366CCFF), 250));
  if (which == "gif-screen")
    Picture("GIF of an 8000 x 8000 screen around a 1 x 1 frame", qh::test::GifScreen(8000, 8000) +
                                                                     qh::test::GifDot(0, 0, 3) + ";");
  if (which == "gif-shown")
    Picture("the same GIF, taken into a picture and drawn into its bitmap",
            qh::test::GifScreen(8000, 8000) + qh::test::GifDot(0, 0, 3) + ";", true);
  if (which == "gif-large-frames") {
    std::string file = qh::test::GifScreen(1, 1);
    for (int frame = 0; frame < 40; ++frame) file += qh::test::GifWhiteFrame(8192, 8192);
    Picture("GIF of a 1 x 1 screen and 40 frames each declaring 8192 x 8192 of one colour", file + ";");
  }
  if (which == "jpeg-progressive")
    Picture("progressive JPEG declaring 8192 x 8192 of three components",
            qh::test::ProgressiveJpeg(8192, 8192, 3, 1));
  if (which == "jpeg-scans")
    Picture("progressive JPEG of 30 scans over 8192 x 4096 of grey", qh::test::ProgressiveJpeg(8192, 4096, 1, 30));
  if (which == "menu-pictures") MenuPictures();
  if (which == "menu-bar") LargeMenu<qh::ui::MainMenu>("a menu bar");
  if (which == "popup-menu") LargeMenu<qh::ui::PopupMenu>("a pop-up menu");
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (argc > 1) {
    Run(std::filesystem::path(argv[1]).string());
    std::fflush(stdout);
    return 0;
  }
  // Each case in a process of its own, so that each peak is its own.
  for (const wchar_t* which : {L"png-text", L"gif-screen", L"gif-shown", L"gif-large-frames", L"jpeg-progressive", L"jpeg-scans",
                               L"menu-pictures", L"popup-menu", L"menu-bar"}) {
    std::wstring command = L"\"" + std::wstring(argv[0]) + L"\" " + which;
    STARTUPINFOW startup{sizeof(startup)};
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
      continue;
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  return 0;
}
