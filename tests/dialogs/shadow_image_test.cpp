#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "dialogs/gblur.h"
#include "dialogs/shadow_image.h"

namespace qh {
namespace {

constexpr COLORREF kColor = RGB(0x30, 0x60, 0xC0);

std::vector<uint32_t> Built(const ShadowShape& shape, double radius) {
  std::vector<uint32_t> pixels(static_cast<size_t>(shape.width) * shape.height, 0xDEADBEEF);
  BuildShadowImage(shape, radius, kColor, pixels);
  return pixels;
}

// The shape drawn whole and blurred whole, as the box once did at every size.
std::vector<uint32_t> WholeBlur(const ShadowShape& shape, double radius) {
  DibPixels drawn = DrawShadowShape(shape);
  GBlur(drawn, radius);
  return ColorizeShadowBitmap(drawn, kColor);
}

// Boxes small enough to blur whole, and larger than the corners and the
// kernel's reach so that the image is built from its corners and one middle
// row and column: every byte is the whole blur's.
TEST(ShadowImageTest, BuiltFromTheCornersIsTheWholeBlurExactly) {
  struct Case {
    ShadowShape shape;
    double radius;
  };
  const Case cases[] = {
      {{40, 30, 14, 10}, 5},     // smaller than the corners: no middle to repeat
      {{200, 120, 14, 10}, 5},   // a middle row and column
      {{300, 60, 14, 10}, 5},    // a middle column only
      {{61, 333, 14, 10}, 5},    // a middle row only
      {{257, 181, 28, 20}, 10},  // the default blur at twice the scale
      {{150, 140, 8, 20}, 2},    // corners wider than the margin
      {{120, 100, 4, 10}, 0},    // a sharp shadow
      {{20, 18, 14, 10}, 5},     // a target of no size: the rectangle turned over
      {{230, 90, 21, 7}, 8.5},
      {{600, 400, 84, 10}, 40},  // a blur wider than a hundred pixels
  };
  for (const Case& c : cases) {
    const ShadowShape& s = c.shape;
    SCOPED_TRACE(testing::Message() << s.width << "x" << s.height << " margin " << s.margin << " corner " << s.corner
                                    << " blur " << c.radius);
    const std::vector<uint32_t> built = Built(s, c.radius);
    const std::vector<uint32_t> whole = WholeBlur(s, c.radius);
    ASSERT_EQ(built.size(), whole.size());
    const auto [builtAt, wholeAt] = std::mismatch(built.begin(), built.end(), whole.begin());
    if (builtAt != built.end()) {
      const size_t at = static_cast<size_t>(builtAt - built.begin());
      ADD_FAILURE() << "first difference at " << at % s.width << "," << at / s.width << ": " << std::hex << *builtAt
                    << " instead of " << *wholeAt;
    }
  }
}

// The largest blur at 192 DPI is the one at 96 DPI, twice as large: its image
// shrunk by half matches the one at 96 DPI to a few levels of alpha (a blur cut
// at a hundred pixels ended at half the width).
TEST(ShadowImageTest, ALargeBlurAtTwiceTheScaleIsTheSameBlurTwiceAsLarge) {
  const ShadowShape at96{330, 270, 2 * 50 + 4, 10};
  const ShadowShape at192{660, 540, 2 * 100 + 8, 20};
  const std::vector<uint32_t> small = Built(at96, 50);
  const std::vector<uint32_t> large = Built(at192, 100);
  auto alpha = [](uint32_t pixel) { return static_cast<int>(pixel >> 24); };
  int worst = 0;
  for (int y = 0; y < at96.height; ++y)
    for (int x = 0; x < at96.width; ++x) {
      int sum = 0;
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) sum += alpha(large[static_cast<size_t>(2 * y + dy) * at192.width + 2 * x + dx]);
      worst = std::max(worst, std::abs((sum + 2) / 4 - alpha(small[static_cast<size_t>(y) * at96.width + x])));
    }
  EXPECT_LE(worst, 2);
}

}  // namespace
}  // namespace qh
