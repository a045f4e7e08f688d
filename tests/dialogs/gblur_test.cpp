#include <gtest/gtest.h>

#include <numeric>

#include "common/failure.h"
#include "dialogs/gblur.h"

namespace qh {
namespace {

uint8_t* PixelAt(DibPixels& bitmap, int x, int y) { return bitmap.Row(y) + x * 3; }

TEST(BlurKernelTest, CutToTheWeightsThatMatterAndNormalised) {
  BlurKernel kernel = BuildBlurKernel(5);
  EXPECT_EQ(kernel.size, 14);
  double sum = 0;
  for (int j = -kernel.size; j <= kernel.size; ++j) {
    sum += kernel.Weight(j);
    EXPECT_FLOAT_EQ(kernel.Weight(j), kernel.Weight(-j));
  }
  EXPECT_NEAR(sum, 1.0, 1e-6);
  EXPECT_GT(kernel.Weight(0), kernel.Weight(1));
  EXPECT_EQ(kernel.Weight(15), 0);
  // A large blur is not cut at a hundred pixels: at twice the scale it is
  // twice as wide.
  EXPECT_EQ(BuildBlurKernel(50).size, 154);
  EXPECT_EQ(BuildBlurKernel(100).size, 309);
  for (double none : {0.0, -3.0}) {
    BlurKernel identity = BuildBlurKernel(none);
    EXPECT_EQ(identity.size, 0);
    EXPECT_EQ(identity.Weight(0), 1);
  }
}

TEST(GBlurTest, UniformImagesStayExactlyAsTheyWere) {
  // Nine pixels make 27 bytes a row: the rows are padded, and the padding stays.
  // The weights of some radii sum to a hair under one: white must stay white
  // all the same, or the whole shadow box is veiled.
  for (double radius : {1.0, 2.0, 5.0, 7.0})
    for (uint8_t level : {uint8_t{255}, uint8_t{128}, uint8_t{0}}) {
      SCOPED_TRACE(testing::Message() << "radius " << radius << ", level " << int{level});
      DibPixels bitmap(9, 7, 24, level);
      GBlur(bitmap, radius);
      EXPECT_EQ(bitmap.bytes, DibPixels(9, 7, 24, level).bytes);
    }
}

TEST(GBlurTest, OneBlackPixelSpreadsSymmetrically) {
  DibPixels bitmap(21, 21, 24, 255);
  std::fill_n(PixelAt(bitmap, 10, 10), 3, uint8_t{0});
  GBlur(bitmap, 2);
  const uint8_t centre = PixelAt(bitmap, 10, 10)[0];
  EXPECT_GT(centre, 0);
  EXPECT_LT(centre, 255);
  for (int d = 1; d <= 4; ++d) {
    SCOPED_TRACE(d);
    uint8_t right = PixelAt(bitmap, 10 + d, 10)[0];
    EXPECT_EQ(PixelAt(bitmap, 10 - d, 10)[0], right);
    EXPECT_EQ(PixelAt(bitmap, 10, 10 + d)[0], right);
    EXPECT_EQ(PixelAt(bitmap, 10, 10 - d)[1], right);
    EXPECT_EQ(PixelAt(bitmap, 10 - d, 10 - d)[2], PixelAt(bitmap, 10 + d, 10 + d)[2]);
    EXPECT_GE(right, d == 1 ? centre : PixelAt(bitmap, 10 + d - 1, 10)[0]);
  }
  // Beyond the kernel's reach nothing changed.
  EXPECT_EQ(PixelAt(bitmap, 0, 0)[0], 255);
  EXPECT_EQ(PixelAt(bitmap, 20, 3)[2], 255);
}

TEST(GBlurTest, RadiusZeroChangesNothing) {
  DibPixels bitmap(5, 4, 24, 0);
  std::iota(bitmap.bytes.begin(), bitmap.bytes.end(), uint8_t{7});
  const std::vector<uint8_t> before = bitmap.bytes;
  GBlur(bitmap, 0);
  EXPECT_EQ(bitmap.bytes, before);
}

TEST(GBlurTest, RefusesAnythingButTwentyFourBits) {
  DibPixels bitmap(4, 4, 32, 255);
  try {
    GBlur(bitmap, 5);
    ADD_FAILURE() << "a 32-bit bitmap was blurred";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.message(), L"GBlur only works for 24-bit bitmaps");
  }
}

TEST(ColorizeShadowBitmapTest, WhiteIsTransparentBlackTheFullColourGreyPremultiplied) {
  DibPixels shadow(4, 1, 24, 0);
  const uint8_t pixels[4][3] = {{255, 255, 255}, {0, 0, 0}, {128, 128, 128}, {30, 60, 90}};
  for (int x = 0; x < 4; ++x) std::copy_n(pixels[x], 3, PixelAt(shadow, x, 0));
  std::vector<uint32_t> colored = ColorizeShadowBitmap(shadow, RGB(0x80, 0x40, 0xFF));
  ASSERT_EQ(colored.size(), 4u);
  EXPECT_EQ(colored[0], 0x00000000u);
  EXPECT_EQ(colored[1], 0xFF8040FFu);  // alpha, red, green, blue
  EXPECT_EQ(colored[2], 0x7F3F1F7Fu);  // alpha 127: 128*127/255, 64*127/255, 255*127/255
  EXPECT_EQ(colored[3] >> 24, 255u - 60u);
  // A 32-bit source is read the same way.
  DibPixels wide(1, 1, 32, 0);
  EXPECT_EQ(ColorizeShadowBitmap(wide, RGB(0x80, 0x80, 0x80)), std::vector<uint32_t>{0xFF808080u});
}

}  // namespace
}  // namespace qh
