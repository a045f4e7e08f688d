// What one size change of a maximised 4K window at 200% costs the shadow box:
// its image made anew at 3840 x 2160 at 192 DPI, for the default blur (5) and the
// largest (50), both at 96 DPI and so 10 and 100 pixels here: a new bitmap and
// the image built into it, as the box does at each size change. Best of
// several runs.
//
//   wine build/bin/shadow_image_bench.exe           the image as the box makes it
//   wine build/bin/shadow_image_bench.exe --whole   also the whole-box blur, once
//                                                   each (tens of seconds)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "dialogs/gblur.h"
#include "dialogs/shadow_image.h"
#include "ui/dpi.h"
#include "ui/gdi.h"

namespace {

constexpr int kWidth = 3840, kHeight = 2160, kDpi = 192;
constexpr int kRuns = 7;

template <typename Action>
double BestMilliseconds(int runs, Action action) {
  double best = 1e12;
  for (int i = 0; i < runs; ++i) {
    auto start = std::chrono::steady_clock::now();
    action();
    best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

// The box's shape at 192 DPI for a blur given at 96 DPI, as TShadowBox sizes it.
qh::ShadowShape ShapeFor(int blur) {
  return {kWidth, kHeight, 2 * blur + qh::ui::ScaleSize(4, kDpi), qh::ui::ScaleSize(10, kDpi)};
}

}  // namespace

int main(int argc, char** argv) {
  const bool whole = argc > 1 && std::strcmp(argv[1], "--whole") == 0;
  std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
  for (int designBlur : {5, 50}) {
    const int blur = qh::ui::ScaleSize(designBlur, kDpi);
    const qh::ShadowShape shape = ShapeFor(blur);
    const double ms = BestMilliseconds(kRuns, [&] {
      void* bits = nullptr;
      qh::ui::UniqueBitmap image = qh::ui::CreateBitmap32(kWidth, kHeight, &bits);
      if (bits) qh::BuildShadowImage(shape, blur, 0x808080, {static_cast<uint32_t*>(bits), pixels.size()});
    });
    std::printf("shadow %dx%d at %d DPI, blur %2d (%3d px), kernel %3d: %8.1f ms\n", kWidth, kHeight, kDpi, designBlur,
                blur, qh::BuildBlurKernel(blur).size, ms);
    if (!whole) continue;
    const double wholeMs = BestMilliseconds(1, [&] {
      qh::DibPixels drawn = qh::DrawShadowShape(shape);
      qh::GBlur(drawn, blur);
      std::vector<uint32_t> colored = qh::ColorizeShadowBitmap(drawn, 0x808080);
      std::memcpy(pixels.data(), colored.data(), colored.size() * sizeof(uint32_t));
    });
    std::printf("  the whole box blurred, as it once was:                   %8.1f ms\n", wholeMs);
  }
  return 0;
}
