#include <gtest/gtest.h>

#include <string>

#include "content/picture_decoder.h"
#include "support/manual_clock.h"
#include "ui/form.h"
#include "ui/bitmap_pixels.h"
#include "ui/gdi.h"
#include "ui/image.h"
#include "ui/panel.h"
#include "ui/picture.h"

namespace qh::ui {
namespace {

// 4 x 4, two frames: all red for 100 ms, then a 2 x 2 patch at (2, 2) of green,
// transparent, transparent, blue for 200 ms (the red shows through the holes).
const unsigned char kTwoFrameGif[] = {
    0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x04, 0x00, 0x04, 0x00, 0x81, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00,
    0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x21, 0xFF, 0x0B, 0x4E, 0x45, 0x54, 0x53, 0x43, 0x41,
    0x50, 0x45, 0x32, 0x2E, 0x30, 0x03, 0x01, 0x00, 0x00, 0x00, 0x21, 0xF9, 0x04, 0x04, 0x0A, 0x00, 0x00,
    0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x04, 0x00, 0x00, 0x02, 0x0A, 0x04, 0x08, 0x10, 0x20,
    0x40, 0x80, 0x00, 0x01, 0x02, 0x05, 0x00, 0x21, 0xF9, 0x04, 0x01, 0x14, 0x00, 0x03, 0x00, 0x2C, 0x02,
    0x00, 0x02, 0x00, 0x02, 0x00, 0x02, 0x00, 0x00, 0x02, 0x03, 0xCC, 0x38, 0x15, 0x00, 0x3B};

std::string_view GifBytes() { return {reinterpret_cast<const char*>(kTwoFrameGif), sizeof(kTwoFrameGif)}; }

// Through the content store's decoder, as every picture reaches the window layer.
std::optional<Picture> DecodeGif() {
  auto decoded = qh::DecodePicture(GifBytes());
  return decoded ? Picture::FromDecoded(*decoded) : std::nullopt;
}

COLORREF At(const Picture& picture, size_t frame, int x, int y) {
  DWORD pixel = picture.FrameAt(frame).pixels[static_cast<size_t>(y) * picture.Width() + x];
  return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

Pixels Solid(int width, int height, DWORD bgra) {
  return {width, height, std::vector<DWORD>(static_cast<size_t>(width) * height, bgra)};
}

TEST(PictureTest, GifFramesAreComposedOverTheCanvasWithTheirDelays) {
  auto picture = DecodeGif();
  ASSERT_TRUE(picture);
  ASSERT_EQ(picture->FrameCount(), 2u);
  EXPECT_EQ(picture->Width(), 4);
  EXPECT_EQ(picture->FrameAt(0).delayMs, 100u);
  EXPECT_EQ(picture->FrameAt(1).delayMs, 200u);
  EXPECT_EQ(At(*picture, 0, 3, 3), RGB(255, 0, 0));
  EXPECT_EQ(At(*picture, 1, 2, 2), RGB(0, 255, 0));
  EXPECT_EQ(At(*picture, 1, 3, 2), RGB(255, 0, 0));
  EXPECT_EQ(At(*picture, 1, 3, 3), RGB(0, 0, 255));
  EXPECT_EQ(At(*picture, 1, 0, 0), RGB(255, 0, 0));
}

// The one bitmap is refilled only where the next frame changes; whatever order
// the frames are asked in, it holds the frame asked for.
TEST(PictureTest, TheBitmapHoldsEachFrameAskedForWhenOnlyChangesAreCopied) {
  DecodedImage image{4, 4, {}};
  auto frame = [](std::vector<uint32_t> pixels, PixelArea changed) { return DecodedFrame{std::move(pixels), 100, changed}; };
  std::vector<uint32_t> red(16, 0xFFFF0000);
  std::vector<uint32_t> patched = red;
  patched[1 * 4 + 2] = 0xFF00FF00;
  std::vector<uint32_t> moved = red;
  moved[3 * 4 + 0] = 0xFF0000FF;
  image.frames = {frame(red, {0, 0, 4, 4}), frame(patched, {2, 1, 3, 2}), frame(moved, {0, 1, 3, 4})};
  auto picture = Picture::FromDecoded(image);
  ASSERT_TRUE(picture);
  for (size_t index : {0u, 1u, 2u, 0u, 2u, 1u, 2u, 0u, 0u}) {
    SCOPED_TRACE(index);
    std::optional<Pixels> shown = ReadBitmapPixels(picture->Bitmap(index));
    ASSERT_TRUE(shown);
    const std::vector<uint32_t>& expected = image.frames[index].pixels;
    EXPECT_EQ(std::vector<uint32_t>(shown->pixels.begin(), shown->pixels.end()), expected);
  }
}

TEST(PictureTest, FramesOfDifferentSizesAreRefused) {
  EXPECT_FALSE(Picture::FromDecoded(DecodedImage{}));
  std::vector<Picture::Frame> mismatched;
  mismatched.push_back({Solid(2, 2, 0xFF000000), 100});
  mismatched.push_back({Solid(3, 2, 0xFF000000), 100});
  EXPECT_FALSE(Picture::FromFrames(std::move(mismatched)));
}

TEST(ImageTest, PlacesThePictureCentredStretchedOrProportional) {
  Form form(nullptr);
  auto* image = new Image(&form);
  image->SetBounds(0, 0, 100, 50);
  image->SetPicture(Picture::FromPixels(Solid(20, 20, 0xFF0000FF)));
  struct Case {
    bool center, stretch, proportional;
    RECT expected;
  };
  const Case cases[] = {
      {false, false, false, {0, 0, 20, 20}},   {true, false, false, {40, 15, 60, 35}},
      {false, true, false, {0, 0, 100, 50}},   {true, true, true, {25, 0, 75, 50}},
      {false, false, true, {0, 0, 20, 20}},  // proportional alone never enlarges
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.center << c.stretch << c.proportional);
    image->SetCenter(c.center);
    image->SetStretch(c.stretch);
    image->SetProportional(c.proportional);
    RECT got = image->DestRect();
    EXPECT_TRUE(EqualRect(&got, &c.expected)) << got.left << "," << got.top << "," << got.right << "," << got.bottom;
  }
  image->SetPicture(Picture::FromPixels(Solid(400, 100, 0xFF0000FF)));
  image->SetStretch(false);
  RECT shrunk = image->DestRect();  // too big: proportional shrinks it to fit
  EXPECT_EQ(shrunk.right - shrunk.left, 100);
  EXPECT_EQ(shrunk.bottom - shrunk.top, 25);
}

TEST(ImageTest, AnimatedPictureAdvancesWithEachFramesDelayAndPaints) {
  test::ManualClock clock;
  Form form(nullptr);
  auto* panel = new Panel(&form);
  panel->SetParent(&form);
  panel->SetBounds(0, 0, 40, 40);
  auto* image = new Image(&form);
  image->SetParent(panel);
  image->SetBounds(0, 0, 40, 40);
  image->SetStretch(true);
  image->SetPicture(*DecodeGif());
  image->SetAnimate(true);
  EXPECT_EQ(image->CurrentFrame(), 0u);
  clock.Advance(99);
  EXPECT_EQ(image->CurrentFrame(), 0u);
  clock.Advance(1);
  EXPECT_EQ(image->CurrentFrame(), 1u);
  clock.Advance(199);
  EXPECT_EQ(image->CurrentFrame(), 1u);
  clock.Advance(1);
  EXPECT_EQ(image->CurrentFrame(), 0u);
  image->SetAnimationSpeed(200);  // twice as fast
  clock.Advance(50);
  EXPECT_EQ(image->CurrentFrame(), 1u);

  MemoryCanvas canvas(40, 40);
  panel->PaintTo(canvas.dc(), {0, 0, 40, 40});
  EXPECT_EQ(canvas.Pixel(5, 5), RGB(255, 0, 0));
  EXPECT_EQ(canvas.Pixel(25, 25), RGB(0, 255, 0));
  EXPECT_EQ(canvas.Pixel(35, 35), RGB(0, 0, 255));

  image->SetAnimate(false);
  EXPECT_EQ(clock.RunningTimers(), 0u);
}

TEST(ImageTest, FramesOfTenMillisecondsOrLessShowForATenthOfASecond) {
  struct Case {
    unsigned delayMs;
    uint32_t shownMs;
  };
  for (const Case c : {Case{0, 100}, Case{10, 100}, Case{11, 11}, Case{250, 250}}) {
    SCOPED_TRACE(c.delayMs);
    test::ManualClock clock;
    Form form(nullptr);
    auto* image = new Image(&form);
    std::vector<Picture::Frame> frames;
    frames.push_back({Solid(2, 2, 0xFFFF0000), c.delayMs});
    frames.push_back({Solid(2, 2, 0xFF00FF00), c.delayMs});
    image->SetPicture(*Picture::FromFrames(std::move(frames)));
    image->SetAnimate(true);
    clock.Advance(c.shownMs - 1);
    EXPECT_EQ(image->CurrentFrame(), 0u);
    clock.Advance(1);
    EXPECT_EQ(image->CurrentFrame(), 1u);
  }
}

// An image of 200 x 100 at (10, 20) of a form, its animation on a manual clock.
class ImageRepaintTest : public testing::Test {
protected:
  ImageRepaintTest() {
    form.SetBounds(0, 0, 400, 300);
    image->SetParent(&form);
    image->SetBounds(10, 20, 200, 100);
  }
  ~ImageRepaintTest() override { form.Hide(); }

  // Shows the form, lets the first frame of the animation pass and answers the
  // part of the window the next frame marks for repainting.
  RECT RepaintedByTheNextFrame() {
    image->SetAnimate(true);
    form.Show();
    HWND window = form.Handle();
    UpdateWindow(window);
    ValidateRect(window, nullptr);
    clock.Advance(100);
    EXPECT_EQ(image->CurrentFrame(), 1u);
    RECT repainted{};
    EXPECT_TRUE(GetUpdateRect(window, &repainted, FALSE));
    return repainted;
  }

  test::ManualClock clock;
  Form form{nullptr};
  Image* image = new Image(&form);
};

TEST_F(ImageRepaintTest, ANewFrameRepaintsOnlyThePicturesRectangle) {
  image->SetCenter(true);
  std::vector<Picture::Frame> frames;
  frames.push_back({Solid(20, 10, 0xFFFF0000), 0});
  frames.push_back({Solid(20, 10, 0xFF00FF00), 0});
  image->SetPicture(*Picture::FromFrames(std::move(frames)));
  const RECT repainted = RepaintedByTheNextFrame();
  const RECT expected{10 + 90, 20 + 45, 10 + 110, 20 + 55};
  EXPECT_TRUE(EqualRect(&repainted, &expected))
      << repainted.left << "," << repainted.top << "," << repainted.right << "," << repainted.bottom;

  // The one bitmap of the picture now holds the frame shown.
  MemoryCanvas canvas(200, 100);
  image->Paint(canvas.dc());
  EXPECT_EQ(canvas.Pixel(100, 50), RGB(0, 255, 0));
}

// A frame that changes a patch of a large canvas repaints the patch where it
// lands, stretched with the picture (and a pixel round it, which stretching
// blends in), not the whole picture.
TEST_F(ImageRepaintTest, ANewFrameOfALargeCanvasRepaintsWhatItChanges) {
  image->SetStretch(true);
  DecodedImage canvas{100, 50, {}};
  std::vector<uint32_t> patched(100 * 50, 0xFFFF0000);
  for (int y = 10; y < 20; ++y)
    for (int x = 30; x < 35; ++x) patched[y * 100 + x] = 0xFF00FF00;
  canvas.frames.push_back({std::vector<uint32_t>(100 * 50, 0xFFFF0000), 100, {0, 0, 100, 50}});
  canvas.frames.push_back({patched, 100, {30, 10, 35, 20}});
  image->SetPicture(*Picture::FromDecoded(std::move(canvas)));
  const RECT repainted = RepaintedByTheNextFrame();
  const RECT expected{10 + 60 - 1, 20 + 20 - 1, 10 + 70 + 1, 20 + 40 + 1};
  EXPECT_TRUE(EqualRect(&repainted, &expected))
      << repainted.left << "," << repainted.top << "," << repainted.right << "," << repainted.bottom;
  MemoryCanvas shown(200, 100);
  image->Paint(shown.dc());
  EXPECT_EQ(shown.Pixel(65, 30), RGB(0, 255, 0));
  EXPECT_EQ(shown.Pixel(20, 80), RGB(255, 0, 0));
}

TEST(PictureTest, IconsKeepTheirTransparency) {
  // A 2 x 2 icon whose top row is masked out.
  BYTE andMask[] = {0xFF, 0, 0, 0, 0x00, 0, 0, 0};  // rows padded to 32 bits
  DWORD xorBits[] = {0x000000FF, 0x000000FF, 0x0000FF00, 0x0000FF00};
  HBITMAP mask = CreateBitmap(2, 2, 1, 1, andMask);
  HBITMAP color = CreateBitmap(2, 2, 1, 32, xorBits);
  ICONINFO info{TRUE, 0, 0, mask, color};
  HICON icon = CreateIconIndirect(&info);
  DeleteObject(mask);
  DeleteObject(color);
  ASSERT_TRUE(icon);
  auto picture = Picture::FromIcon(icon);
  DestroyIcon(icon);
  ASSERT_TRUE(picture);
  ASSERT_EQ(picture->Width(), 2);
  const auto& pixels = picture->FrameAt(0).pixels;
  EXPECT_EQ(pixels[0] >> 24, 0u);     // masked: transparent
  EXPECT_EQ(pixels[2] >> 24, 0xFFu);  // shown: opaque
  EXPECT_EQ(pixels[2] & 0xFFFFFF, 0x00FF00u);
  EXPECT_TRUE(Picture::FromIcon(LoadIconW(nullptr, IDI_WARNING)));
}

// The widest and the tallest picture the limits allow, 2^26 pixels in one row
// or one column, white in their first half and black in the rest, scaled to
// the menu's side at 100, 150 and 200 %: every product of a position and a
// size there passes what an int holds (35 x 2^26 at 150 % read far outside the
// picture), and the halves land where they are.
TEST(ScalePixelsTest, TheLongestPicturesTheLimitsAllowScaleToEveryMenuSide) {
  constexpr int kLongest = 1 << 26;
  constexpr DWORD kWhite = 0xFFFFFFFF, kBlack = 0xFF000000;
  std::vector<DWORD> source(kLongest, kBlack);
  std::fill_n(source.begin(), kLongest / 2, kWhite);
  for (const bool wide : {true, false}) {
    for (const int side : {24, 36, 48}) {
      SCOPED_TRACE(testing::Message() << (wide ? "wide" : "tall") << " to " << side);
      std::vector<DWORD> target(static_cast<size_t>(side) * side, 0);
      ScalePixels(source.data(), wide ? kLongest : 1, wide ? 1 : kLongest, target.data(), side, side);
      int wrong = 0;
      for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
          wrong += target[static_cast<size_t>(y) * side + x] != ((wide ? x : y) < side / 2 ? kWhite : kBlack);
      EXPECT_EQ(wrong, 0);
    }
  }
}

}  // namespace
}  // namespace qh::ui
