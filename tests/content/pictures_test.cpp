#include <windows.h>
#include <shlwapi.h>
#include <wincodec.h>

#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <set>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "common/text.h"
#include "content/content_store.h"
#include "content/image_collection.h"
#include "content/picture_decoder.h"
#include "fixtures.h"
#include "support/package_builder.h"
#include "support/crafted_pictures.h"
#include "support/import_patch.h"
#include "support/scratch.h"

namespace qh {
namespace {

std::string Fixture(const wchar_t* name) { return test::FileBytes(test::FixturePath(L"pictures") / name); }

// Premultiplied BGRA, as 0xAARRGGBB.
constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF,
                   kBlack = 0xFF000000;
// The 3 x 2 source: red, half-transparent green, blue / white, quarter-opaque
// grey (128), transparent.
const std::vector<uint32_t> kWithAlpha = {kRed, 0x80008000, kBlue, kWhite, 0x40202020, 0};
const std::vector<uint32_t> kOpaque = {kRed, kGreen, kBlue, kWhite, 0xFF808080, kBlack};

void ExpectPixels(const std::vector<uint32_t>& actual, const std::vector<uint32_t>& expected, int tolerance) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) {
    for (int shift = 0; shift < 32; shift += 8) {
      int a = (actual[i] >> shift) & 0xFF, e = (expected[i] >> shift) & 0xFF;
      EXPECT_LE(std::abs(a - e), tolerance) << "pixel " << i << std::hex << ": " << actual[i] << " against " << expected[i];
    }
  }
}

TEST(PictureDecoderTest, DecodesEveryFormatByContentToPremultipliedPixels) {
  struct Case {
    const wchar_t* file;
    int width, height;
    std::vector<uint32_t> pixels;
    int tolerance;
  };
  const Case cases[] = {
      {L"picture.png", 3, 2, kWithAlpha, 0},
      {L"picture.ico", 3, 2, kWithAlpha, 1},
      {L"picture.bmp", 3, 2, kOpaque, 0},
      {L"picture.jpg", 8, 8, std::vector<uint32_t>(64, 0xFFC86432), 3},  // rgb(200,100,50), lossy
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.file)));
    std::optional<DecodedImage> image = DecodePicture(Fixture(c.file));
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width, c.width);
    EXPECT_EQ(image->height, c.height);
    ASSERT_EQ(image->frames.size(), 1u);
    ExpectPixels(image->frames[0].pixels, c.pixels, c.tolerance);
  }
}

// PNG pictures of each colour type, bit depth and interlacing, with the pixels
// worked out by the script that wrote them (png-cases.txt): 16 bits rounded to
// 8, gamma only where the file states it, interlaced rows in their places.
TEST(PictureDecoderTest, DecodesEveryKindOfPngToThePixelsItHolds) {
  const std::string manifest = Fixture(L"png-cases.txt");
  ASSERT_FALSE(manifest.empty());
  std::istringstream cases(manifest);
  for (std::string line; std::getline(cases, line);) {
    std::istringstream fields(line);
    std::string file, width;
    fields >> file >> width;
    SCOPED_TRACE(file);
    std::optional<DecodedImage> image = DecodePicture(Fixture(Utf8ToWide(file).c_str()));
    if (width == "refused") {
      EXPECT_FALSE(image.has_value());
      continue;
    }
    int height = 0, tolerance = 0;
    fields >> height >> tolerance;
    std::vector<uint32_t> pixels;
    for (std::string hex; fields >> hex;) pixels.push_back(static_cast<uint32_t>(std::stoul(hex, nullptr, 16)));
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width, std::stoi(width));
    EXPECT_EQ(image->height, height);
    ASSERT_EQ(image->frames.size(), 1u);
    ExpectPixels(image->frames[0].pixels, pixels, tolerance);
  }
}

TEST(PictureDecoderTest, AnAnimationGivesEveryFrameAsShown) {
  std::optional<DecodedImage> image = DecodePicture(Fixture(L"animated.gif"));
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->width, 2);
  EXPECT_EQ(image->height, 2);
  ASSERT_EQ(image->frames.size(), 2u);
  ExpectPixels(image->frames[0].pixels, {kRed, kGreen, kBlue, kWhite}, 0);
  // The second frame is one pixel at (1, 0), drawn over the first.
  ExpectPixels(image->frames[1].pixels, {kRed, kBlack, kBlue, kWhite}, 0);
  EXPECT_EQ(image->frames[0].delayMs, 100u);
  EXPECT_EQ(image->frames[1].delayMs, 200u);

  // A frame larger than its canvas shows the part that lands on it.
  std::optional<DecodedImage> oversized = DecodePicture(Fixture(L"oversized.gif"));
  ASSERT_TRUE(oversized.has_value());
  EXPECT_EQ(oversized->width, 2);
  ASSERT_EQ(oversized->frames.size(), 1u);
  ExpectPixels(oversized->frames[0].pixels, std::vector<uint32_t>(4, kRed), 0);
}

TEST(PictureDecoderTest, RefusesWhatIsNoPictureOrTooLarge) {
  std::string png = Fixture(L"picture.png");
  // The same header claiming 100000 x 100000 pixels, with its checksum fixed.
  std::string huge = png;
  for (size_t field : {16u, 20u}) test::Poke32(huge, field, 0xA0860100);  // 100000, big-endian
  uint32_t crc = static_cast<uint32_t>(crc32_z(0, reinterpret_cast<const Bytef*>(huge.data() + 12), 17));
  test::Poke32(huge, 29, _byteswap_ulong(crc));
  for (const std::string& bytes : {std::string("just text"), std::string(), png.substr(0, png.size() / 2), huge,
                                   Fixture(L"picture.jpg").substr(0, 20), std::string("GIF89a"), std::string("BM")}) {
    SCOPED_TRACE(testing::PrintToString(bytes.substr(0, 8)));
    EXPECT_FALSE(DecodePicture(bytes).has_value());
  }
}

// Damaged headers inside an icon file: the system's decoder reads past its
// buffer for some of them, so each must be refused before it gets there.
TEST(PictureDecoderTest, AnIconWhoseHeadersLieIsRefused) {
  const std::string icon = Fixture(L"picture.ico");
  // One 3 x 2 bitmap picture: directory entry at 6, its header at 22.
  ASSERT_GT(icon.size(), 62u);
  constexpr size_t kEntrySize = 6 + 8, kEntryOffset = 6 + 12, kHeader = 22;
  ASSERT_TRUE(DecodePicture(icon).has_value());
  struct Case {
    const char* what;
    size_t field;
    uint32_t value;
    bool word = false;  // a 16-bit field
  };
  const Case cases[] = {
      {"height 0x80000000", kHeader + 8, 0x80000000u},
      {"negative width", kHeader + 4, 0xFFFFFFFDu},
      {"zero height", kHeader + 8, 0},
      {"huge height", kHeader + 8, 0x7FFFFFFEu},
      {"height not twice the picture's", kHeader + 8, 2},
      {"width not the directory's", kHeader + 4, 4},
      {"unknown header size", kHeader, 41},
      {"entry beyond the file", kEntryOffset, static_cast<uint32_t>(icon.size() - 10)},
      {"entry longer than the file", kEntrySize, 0xFFFFFF00u},
      {"entry inside the directory", kEntryOffset, 8},
      {"data shorter than its header says", kEntrySize, 40 + 4 * 3 * 2},
      {"more entries than the file holds", 4, 200, true},
      {"no entries", 4, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string damaged = icon;
    if (c.word)
      test::Poke16(damaged, c.field, static_cast<uint16_t>(c.value));
    else
      test::Poke32(damaged, c.field, c.value);
    EXPECT_FALSE(DecodePicture(damaged).has_value());
  }
}

template <typename Work>
auto AnsweredWithinASecond(Work work) {
  auto started = std::chrono::steady_clock::now();
  auto answer = work();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
  return answer;
}

// What the decoder asks of the C runtime's heap (the libraries' buffers and the
// frames alike), counted as it asks: the cost of a file, not its time.
std::atomic<uint64_t> g_bytesAsked{0};
void* g_malloc = nullptr;
void* g_calloc = nullptr;
void* __cdecl CountedMalloc(size_t size) {
  g_bytesAsked += size;
  return reinterpret_cast<void*(__cdecl*)(size_t)>(g_malloc)(size);
}
void* __cdecl CountedCalloc(size_t count, size_t size) {
  g_bytesAsked += count * size;
  return reinterpret_cast<void*(__cdecl*)(size_t, size_t)>(g_calloc)(count, size);
}

std::optional<DecodedImage> DecodeCounted(const std::string& bytes, uint64_t& asked) {
  test::ScopedImportPatch malloc("msvcrt.dll", "malloc", reinterpret_cast<void*>(&CountedMalloc), &g_malloc);
  test::ScopedImportPatch calloc("msvcrt.dll", "calloc", reinterpret_cast<void*>(&CountedCalloc), &g_calloc);
  EXPECT_TRUE(malloc.patched());
  g_bytesAsked = 0;
  std::optional<DecodedImage> image = DecodePicture(bytes);
  asked = g_bytesAsked;
  return image;
}

// A one-pixel picture behind chunks it does not need: compressed text that
// inflates to 16 MB a chunk (a file of a thousand of them was minutes of work
// and gigabytes on the window's thread), plain text and a suggested palette.
// They are skipped unread, and the pixel is what it was.
TEST(PictureDecoderTest, ChunksThePictureDoesNotNeedAreSkippedUnread) {
  const std::string file = test::TextChunksPng(test::SquarePng(1, 0x3366CCFF), 150);
  uint64_t asked = 0;
  const std::optional<DecodedImage> image = DecodeCounted(file, asked);
  ASSERT_TRUE(image.has_value());
  ASSERT_EQ(image->width, 1);
  ExpectPixels(image->frames[0].pixels, {0xFF3366CC}, 0);
  EXPECT_LT(asked, uint64_t{1} << 20);
}

// A large screen around one small frame costs one canvas: neither a saved copy
// nor a copy for the frame handed out (there were three, 768 MB for this file
// of 40 bytes).
TEST(PictureDecoderTest, ALargeScreenAroundATinyFrameCostsOneCanvas) {
  const std::string file = test::GifScreen(8000, 8000) + test::GifDot(0, 0, 3) + ";";
  uint64_t asked = 0;
  const std::optional<DecodedImage> image = DecodeCounted(file, asked);
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->width, 8000);
  ASSERT_EQ(image->frames.size(), 1u);
  EXPECT_EQ(image->frames[0].pixels[0], kWhite);
  EXPECT_EQ(image->frames[0].pixels[1], 0u);
  EXPECT_LT(asked, uint64_t{8000} * 8000 * 4 + (8u << 20));
}

// Each frame says where it differs from the one before: its own patch, and the
// patch of a frame before it that was cleared or restored. A frame that
// restores puts back what was under it, whatever came between.
TEST(PictureDecoderTest, EachFrameOfAnAnimationSaysWhatItChanges) {
  const std::string file = test::GifScreen(8, 8) + test::GifDot(0, 0, 1) + test::GifDot(5, 5, 2) + test::GifDot(2, 3, 3) +
                           test::GifDot(7, 0, 0) + ";";
  const std::optional<DecodedImage> image = DecodePicture(file);
  ASSERT_TRUE(image.has_value());
  ASSERT_EQ(image->frames.size(), 4u);
  const struct {
    PixelArea changed;
    std::vector<std::pair<int, int>> white;
  } frames[] = {
      {{0, 0, 8, 8}, {{0, 0}}},
      {{5, 5, 6, 6}, {{0, 0}, {5, 5}}},
      {{2, 3, 6, 6}, {{0, 0}, {2, 3}}},         // (5, 5) cleared
      {{2, 0, 8, 4}, {{0, 0}, {7, 0}}},         // (2, 3) restored
  };
  for (size_t i = 0; i < image->frames.size(); ++i) {
    SCOPED_TRACE(i);
    const DecodedFrame& frame = image->frames[i];
    EXPECT_EQ(frame.changed, frames[i].changed);
    std::vector<uint32_t> expected(64, 0);
    for (auto [x, y] : frames[i].white) expected[y * 8 + x] = kWhite;
    ExpectPixels(frame.pixels, expected, 0);
  }
}

// A progressive JPEG of a few bytes over a frame it declares: the coefficients
// the library holds count in the picture's bytes (8192 x 8192 of three
// components are 384 MB beside a frame of 256), and the scans in the work
// allowed for the frame's area, whose floor never reaches a large frame (17
// scans over 32 megapixels were let through).
TEST(PictureDecoderTest, AProgressiveJpegCostsNoMoreThanThePictureAllows) {
  const struct {
    uint16_t width, height;
    int components, scans;
    bool shown;
  } cases[] = {
      {1024, 1024, 3, 1, true},   {8192, 8192, 3, 1, false},  {4096, 4096, 3, 1, true},
      {1024, 1024, 1, 17, true},  {8192, 4096, 1, 16, true}, {8192, 4096, 1, 17, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", " << c.components << " components, "
                                    << c.scans << " scans");
    uint64_t asked = 0;
    const std::optional<DecodedImage> image =
        DecodeCounted(test::ProgressiveJpeg(c.width, c.height, c.components, c.scans), asked);
    EXPECT_EQ(image.has_value(), c.shown);
    if (image) EXPECT_EQ(image->width, c.width);
    EXPECT_LT(asked, uint64_t{300} << 20);
  }
}

// An icon file of these pictures, each with the directory's width and height.
struct IconEntry {
  uint8_t width, height;
  std::string bytes;
};
std::string IconFile(const std::vector<IconEntry>& entries) {
  std::string file("\0\0\1\0\0\0", 6);
  test::Poke16(file, 4, static_cast<uint16_t>(entries.size()));
  size_t offset = 6 + 16 * entries.size();
  std::string data;
  for (const IconEntry& entry : entries) {
    std::string directory(16, '\0');
    directory[0] = static_cast<char>(entry.width);
    directory[1] = static_cast<char>(entry.height);
    test::Poke16(directory, 4, 1);
    test::Poke16(directory, 6, 32);
    test::Poke32(directory, 8, static_cast<uint32_t>(entry.bytes.size()));
    test::Poke32(directory, 12, static_cast<uint32_t>(offset + data.size()));
    file += directory;
    data += entry.bytes;
  }
  return file + data;
}

// Icons of several pictures: the largest is shown (a PNG one through our own
// PNG road), and one damaged picture refuses the whole file, whichever it is.
TEST(PictureDecoderTest, AnIconOfSeveralPicturesShowsItsLargestWhenEveryOneIsSound) {
  const std::string icon = Fixture(L"picture.ico");
  const IconEntry bitmap{3, 2, icon.substr(22)};  // the fixture's one 3 x 2 picture
  const IconEntry png{4, 4, test::SquarePng(4, 0x3366CCFF)};
  IconEntry damagedBitmap = bitmap;
  test::Poke32(damagedBitmap.bytes, 8, 0x80000000u);  // the height
  const IconEntry cutPng{4, 4, png.bytes.substr(0, 20)};
  const IconEntry brokenPng{4, 4, png.bytes.substr(0, png.bytes.size() - 20)};
  struct Case {
    const char* what;
    std::vector<IconEntry> entries;
    int side;  // of the picture shown; 0: refused
  };
  const Case cases[] = {
      {"a PNG picture alone", {png}, 4},
      {"a bitmap, then a larger PNG", {bitmap, png}, 4},
      {"a larger PNG, then a bitmap", {png, bitmap}, 4},
      {"a sound PNG beside a damaged smaller bitmap", {png, damagedBitmap}, 0},
      {"a sound bitmap beside a PNG cut inside its header", {bitmap, cutPng}, 0},
      {"a sound bitmap beside a larger PNG whose data is cut", {bitmap, brokenPng}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<DecodedImage> image = DecodePicture(IconFile(c.entries));
    ASSERT_EQ(image.has_value(), c.side != 0);
    if (!image) continue;
    EXPECT_EQ(image->width, c.side);
    EXPECT_EQ(image->height, c.side);
    ASSERT_EQ(image->frames.size(), 1u);
    ExpectPixels(image->frames[0].pixels, std::vector<uint32_t>(16, 0xFF3366CC), 0);
  }
}

// A GIF of 1 x 1 pixels: header with a two-colour table, then `frames` images
// that each declare `side` x `side` pixels and hold the data of one.
std::string TinyFramesGif(int frames, uint16_t side = 1) {
  std::string gif("GIF89a\1\0\1\0\x80\0\0" "\0\0\0\xFF\xFF\xFF", 19);
  std::string frame("\x2C\0\0\0\0\1\0\1\0\0" "\x02" "\x02\x44\x01" "\0", 15);
  for (size_t field : {5u, 7u}) test::Poke16(frame, field, side);
  for (int i = 0; i < frames; ++i) gif += frame;
  return gif + ";";
}

// Each frame costs something however small it is: an animation of thousands of
// one-pixel frames must not keep the decoder busy for seconds.
TEST(PictureDecoderTest, AnAnimationOfManyTinyFramesIsRefused) {
  std::optional<DecodedImage> few = DecodePicture(TinyFramesGif(3));
  ASSERT_TRUE(few.has_value());
  EXPECT_EQ(few->frames.size(), 3u);
  EXPECT_FALSE(DecodePicture(TinyFramesGif(20000)).has_value());
}

// What a picture costs follows what it shows, not what its headers declare:
// a thousand frames of 8192 x 8192 on a canvas of one pixel (which the
// platform's decoder would decode whole) are refused, and a thousand scans
// over one frame too, at once (a generous guard against a hang, not a measure).
TEST(PictureDecoderTest, DeclaredWorkBeyondWhatIsShownCostsNothing) {
  EXPECT_FALSE(AnsweredWithinASecond([] { return DecodePicture(TinyFramesGif(1000, 8192)); }).has_value());

  std::optional<DecodedImage> progressive = DecodePicture(Fixture(L"progressive.jpg"));
  ASSERT_TRUE(progressive.has_value());
  EXPECT_EQ(progressive->width, 1024);
  EXPECT_FALSE(AnsweredWithinASecond([] { return DecodePicture(Fixture(L"many-scans.jpg")); }).has_value());
}

// The scans a progressive JPEG may have shrink with its frame's area: as many as
// these are fine over a megapixel, too many over four.
TEST(PictureDecoderTest, TheScansAllowedShrinkWithTheFrame) {
  std::optional<DecodedImage> small = DecodePicture(Fixture(L"150-scans.jpg"));
  ASSERT_TRUE(small.has_value());
  EXPECT_EQ(small->width, 1024);
  EXPECT_FALSE(DecodePicture(Fixture(L"150-scans-large.jpg")).has_value());
}

// The bytes handed to the platform's decoder: the stream it reads is made of
// them, and of nothing else.
std::atomic<uint64_t> g_bytesToDecoder{0};
void* g_memStream = nullptr;
IStream* WINAPI CountedMemStream(const BYTE* bytes, UINT size) {
  g_bytesToDecoder += size;
  return reinterpret_cast<decltype(&SHCreateMemStream)>(g_memStream)(bytes, size);
}

// A GIF's frames are budgeted before the platform's decoder sees a byte of it:
// the pixels they declare together, each counted whole wherever it lies (the
// decoder decodes them all: 40 frames of 8192 x 8192 on a screen of one pixel
// held 2.5 GB for 17 seconds), and the canvases they would be handed out as.
// A GIF within the budget, however near, goes to the decoder as before.
TEST(PictureDecoderTest, AGifsFramesAreBudgetedBeforeTheDecoderSeesThem) {
  std::string largeFrames = test::GifScreen(1, 1);
  for (int frame = 0; frame < 40; ++frame) largeFrames += test::GifWhiteFrame(8192, 8192);
  const struct {
    const char* what;
    std::string file;
    bool handedOver;
  } cases[] = {
      {"40 frames of 8192 x 8192 on a screen of one pixel", largeFrames + ";", false},
      {"one frame of 8192 x 8192 on a screen of one pixel",
       test::GifScreen(1, 1) + test::GifWhiteFrame(8192, 8192) + ";", true},
      {"four frames declaring the whole budget", TinyFramesGif(4, 4096), true},
      {"five frames declaring past it", TinyFramesGif(5, 4096), false},
      {"more frames than the canvas allows", TinyFramesGif(20000), false},
      {"a few frames of one pixel", TinyFramesGif(3), true},
      {"frames inside a large screen",
       test::GifScreen(2048, 2048) + test::GifDot(0, 0, 1) + test::GifDot(9, 9, 2) + test::GifDot(2047, 2047, 0) + ";",
       true},
  };
  test::ScopedImportPatch patch("shlwapi.dll", "SHCreateMemStream", reinterpret_cast<void*>(&CountedMemStream),
                                &g_memStream);
  ASSERT_TRUE(patch.patched());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    g_bytesToDecoder = 0;
    const std::optional<DecodedImage> image = DecodePicture(c.file);
    EXPECT_EQ(g_bytesToDecoder.load(), c.handedOver ? c.file.size() : 0u);
    if (!c.handedOver) EXPECT_FALSE(image.has_value());
  }
  // One that decodes whole, to all it declares.
  const std::optional<DecodedImage> one = DecodePicture(test::GifScreen(1, 1) + test::GifWhiteFrame(8192, 8192) + ";");
  ASSERT_TRUE(one.has_value());
  ASSERT_EQ(one->frames.size(), 1u);
  EXPECT_EQ(one->frames[0].pixels, std::vector<uint32_t>{kWhite});
}

// The format converters the platform's imaging factory makes, watched through
// their tables of methods while it lives: how many were made, and which are
// not yet released for the last time. The tables belong to the imaging
// component, so each slot is put back as it was at the end.
class ConverterWatch {
public:
  ConverterWatch() {
    auto* factory = Created();
    if (!factory) return;
    Replace(*reinterpret_cast<void***>(factory), kCreateFormatConverter, reinterpret_cast<void*>(&Create));
    factory->Release();
  }
  ~ConverterWatch() {
    for (auto it = replaced_.rbegin(); it != replaced_.rend(); ++it) Put(it->first, it->second);
  }
  ConverterWatch(const ConverterWatch&) = delete;
  ConverterWatch& operator=(const ConverterWatch&) = delete;

  bool watching() const { return !replaced_.empty(); }
  int made() const { return made_; }
  size_t alive() const { return alive_.size(); }

private:
  static constexpr int kRelease = 2, kCreateFormatConverter = 10;  // places in the tables
  static inline ConverterWatch* watch_ = nullptr;
  using CreateFunction = HRESULT(STDMETHODCALLTYPE*)(IWICImagingFactory*, IWICFormatConverter**);
  using ReleaseFunction = ULONG(STDMETHODCALLTYPE*)(IUnknown*);

  static IWICImagingFactory* Created() {
    IWICImagingFactory* factory = nullptr;
    CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory));
    return factory;
  }

  static void Put(void** slot, void* value) {
    DWORD old = 0;
    VirtualProtect(slot, sizeof(void*), PAGE_READWRITE, &old);
    *slot = value;
    VirtualProtect(slot, sizeof(void*), old, &old);
  }
  void Replace(void** table, int index, void* replacement) {
    originals_[index] = table[index];
    replaced_.emplace_back(&table[index], table[index]);
    Put(&table[index], replacement);
    watch_ = this;
  }

  static HRESULT STDMETHODCALLTYPE Create(IWICImagingFactory* factory, IWICFormatConverter** converter) {
    const HRESULT result = reinterpret_cast<CreateFunction>(watch_->originals_[kCreateFormatConverter])(factory, converter);
    if (SUCCEEDED(result) && *converter) {
      ++watch_->made_;
      watch_->alive_.insert(*converter);
      void** table = *reinterpret_cast<void***>(*converter);
      if (!watch_->originals_[kRelease]) watch_->Replace(table, kRelease, reinterpret_cast<void*>(&Release));
    }
    return result;
  }
  static ULONG STDMETHODCALLTYPE Release(IUnknown* object) {
    const ULONG left = reinterpret_cast<ReleaseFunction>(watch_->originals_[kRelease])(object);
    if (left == 0) watch_->alive_.erase(object);
    return left;
  }

  void* originals_[16] = {};
  std::vector<std::pair<void**, void*>> replaced_;
  std::set<void*> alive_;
  int made_ = 0;
};

// Every format converter made for a GIF's frames is released: one for a frame
// placed at or past the canvas's edge, which has nothing to convert, is not
// even made (it was made and never released).
TEST(PictureDecoderTest, NoFormatConverterOutlivesItsFrame) {
  const struct {
    const char* what;
    std::string file;
    int converted;
  } cases[] = {
      {"frames on the canvas", test::GifScreen(4, 4) + test::GifDot(0, 0, 1) + test::GifDot(3, 3, 1) + ";", 2},
      {"a frame at the canvas's edge", test::GifScreen(4, 4) + test::GifDot(0, 0, 1) + test::GifDot(4, 0, 1) + ";", 1},
      {"a frame past it", test::GifScreen(4, 4) + test::GifDot(9, 9, 1) + test::GifDot(0, 0, 1) + ";", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ConverterWatch watch;
    ASSERT_TRUE(watch.watching());
    const std::optional<DecodedImage> image = DecodePicture(c.file);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->frames.size(), 2u);
    EXPECT_EQ(watch.made(), c.converted);
    EXPECT_EQ(watch.alive(), 0u);
  }
}

// A PNG of 2 x 2 pixels with `chunk` after its header and again between the
// two halves of its data.
std::string PngAround(const std::string& chunk) {
  const std::vector<uint32_t> rgba = {0xFF0000FF, 0x00FF00FF, 0x0000FFFF, 0xFFFFFF80};
  const std::string whole = test::RgbaPng(2, 2, rgba);
  constexpr size_t kDataAt = 8 + 25;  // the signature, then IHDR
  const uint32_t length = static_cast<uint32_t>(static_cast<uint8_t>(whole[kDataAt + 2]) << 8 |
                                                static_cast<uint8_t>(whole[kDataAt + 3]));
  const std::string data = whole.substr(kDataAt + 8, length);
  return whole.substr(0, kDataAt) + chunk + test::PngChunk("IDAT", data.substr(0, 3)) + chunk +
         test::PngChunk("IDAT", data.substr(3)) + test::PngChunk("IEND", "");
}

// A chunk the picture does not need is skipped unread whatever its length: a
// text, XMP, Exif or private chunk of 6 MiB, past the most a chunk that is read
// may take, leaves the picture as it is (each refused the whole picture). The
// most a chunk that is read may take still holds: a colour profile of 6 MiB
// is refused.
TEST(PictureDecoderTest, ChunksSkippedAreSkippedWhateverTheirLength) {
  const std::string large(6 << 20, 'x');
  const struct {
    const char* what;
    std::string chunk;
    bool shown;
  } cases[] = {
      {"text", test::PngChunk("tEXt", std::string("Comment\0", 8) + large), true},
      {"XMP", test::PngChunk("iTXt", std::string("XML:com.adobe.xmp\0\0\0\0\0", 22) + large), true},
      {"Exif", test::PngChunk("eXIf", "MM" + large), true},
      {"private", test::PngChunk("prVt", large), true},
      {"small text", test::PngChunk("tEXt", std::string("Title\0a", 7)), true},
      {"a colour profile", test::PngChunk("iCCP", std::string("icc\0\0", 5) + large), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<DecodedImage> image = DecodePicture(PngAround(c.chunk));
    ASSERT_EQ(image.has_value(), c.shown);
    if (!image) continue;
    EXPECT_EQ(image->width, 2);
    ExpectPixels(image->frames[0].pixels, {kRed, kGreen, kBlue, 0x80808080}, 1);
  }
}

class ImageCollectionTest : public testing::Test {
protected:
  ImageCollectionTest() : pictures_(store_, folder_.path()) {
    store_.Store(L"icons/a.png", Fixture(L"picture.png"));
    store_.Store(L"icons\\b.ico", Fixture(L"picture.ico"));
    store_.Store(L"drawing.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
    store_.Store(L"broken.png", "\x89PNG but not really");
    store_.Store(L"appback-bg.jpg", Fixture(L"picture.jpg"));
    folder_.Write(L"disk\\c.bmp", Fixture(L"picture.bmp"));
    outside_.Write(L"outside.png", Fixture(L"picture.png"));
  }

  ContentStore store_;
  test::ScratchFolder folder_, outside_;
  ImageCollection pictures_;
};

TEST_F(ImageCollectionTest, FindsBinaryEntriesByTheFourNamesAndFilesInsideTheFolder) {
  std::wstring outside = (outside_.path() / L"outside.png").wstring();
  std::wstring escaping = L"..\\" + outside_.path().filename().wstring() + L"\\outside.png";
  struct Case {
    std::wstring asked;
    bool inStore;
    std::wstring resolved;
  };
  const Case cases[] = {
      {L"icons/a.png", true, L"icons/a.png"},
      {L"/icons/a.png", true, L"icons/a.png"},
      {L"ICONS/A.PNG", true, L"ICONS/A.PNG"},
      {L"icons/b.ico", true, L"icons\\b.ico"},
      {L"/icons/b.ico", true, L"icons\\b.ico"},
      {L"drawing.svg", false, L"drawing.svg"},  // a text entry is no picture
      {L"disk/c.bmp", false, (folder_.path() / L"disk\\c.bmp").wstring()},
      {L"/disk/c.bmp", false, (folder_.path() / L"disk\\c.bmp").wstring()},
      {outside, false, outside},
      {escaping, false, escaping},
      {L"missing.png", false, L"missing.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.asked));
    EXPECT_EQ(pictures_.ImageExistsInVFS(c.asked), c.inStore);
    EXPECT_EQ(pictures_.ResolveImagePath(c.asked), c.resolved);
  }
}

// A program started from a folder written "\\?\C:\..." (or from a share's
// "\\server\share") still finds the pictures of its folder.
TEST_F(ImageCollectionTest, FindsFilesInAFolderWrittenInTheLongForm) {
  const std::wstring folder = L"\\\\?\\" + folder_.path().wstring();
  const ImageCollection pictures(store_, folder);
  EXPECT_EQ(pictures.ResolveImagePath(L"disk/c.bmp"), folder + L"\\disk\\c.bmp");
  EXPECT_EQ(pictures.ResolveImagePath(L"disk/../../escape.png"), L"disk/../../escape.png");
}

TEST_F(ImageCollectionTest, RegistersEachPictureOnceAndRemembersThePathAskedFor) {
  int a = pictures_.LoadImageIntoCollection(L"/icons/a.png");
  ASSERT_GE(a, 0);
  EXPECT_EQ(pictures_.Name(a), L"icons/a.png");
  EXPECT_EQ(pictures_.Image(a).width, 3);
  EXPECT_EQ(pictures_.LoadImageIntoCollection(L"/icons/a.png"), a);
  // The same entry by its other names: decoded and kept once.
  EXPECT_EQ(pictures_.LoadImageIntoCollection(L"icons/a.png"), a);
  EXPECT_EQ(pictures_.LoadImageIntoCollection(L"ICONS/A.PNG"), a);
  EXPECT_EQ(pictures_.LoadImageFromVFSToCollection(L"Icons/a.png"), a);

  int b = pictures_.LoadImageIntoCollection(L"icons/b.ico");
  ASSERT_GE(b, 0);
  EXPECT_EQ(pictures_.Name(b), L"icons\\b.ico");

  int c = pictures_.LoadImageIntoCollection(L"disk/c.bmp");
  ASSERT_GE(c, 0);
  EXPECT_EQ(pictures_.Name(c), (folder_.path() / L"disk\\c.bmp").wstring());
  EXPECT_EQ(pictures_.LoadImageIntoCollection(L"/disk/c.bmp"), c);  // same file, same picture
  EXPECT_EQ(pictures_.Count(), 3);

  // The background picture of a project, by its store name.
  EXPECT_GE(pictures_.LoadImageFromVFSToCollection(L"appback-bg.jpg"), 0);
  EXPECT_EQ(pictures_.Count(), 4);

  for (const std::wstring& failing :
       {std::wstring(L"drawing.svg"), std::wstring(L"broken.png"), std::wstring(L"missing.png"), std::wstring(),
        (outside_.path() / L"outside.png").wstring(),
        L"..\\" + outside_.path().filename().wstring() + L"\\outside.png"}) {
    SCOPED_TRACE(testing::PrintToString(failing));
    EXPECT_EQ(pictures_.LoadImageIntoCollection(failing), -1);
    EXPECT_EQ(pictures_.LoadImageIntoCollection(failing), -1);
  }
  EXPECT_EQ(pictures_.Count(), 4);

  // A path that failed is remembered for the request only: once the file is
  // there, the next request finds it.
  folder_.Write(L"missing.png", Fixture(L"picture.png"));
  EXPECT_EQ(pictures_.LoadImageIntoCollection(L"missing.png"), -1);
  pictures_.ForgetFailures();
  EXPECT_GE(pictures_.LoadImageIntoCollection(L"missing.png"), 0);
}

// The reads of the folder's files, counted: what asking for a picture costs.
std::atomic<int> g_fileReads{0};
void* g_readFile = nullptr;
BOOL WINAPI CountedReadFile(HANDLE file, LPVOID buffer, DWORD size, LPDWORD read, LPOVERLAPPED overlapped) {
  ++g_fileReads;
  return reinterpret_cast<decltype(&ReadFile)>(g_readFile)(file, buffer, size, read, overlapped);
}

// A file of the folder is one file whatever spelling names it, and a request
// that names it on a thousand items reads it once: a picture is decoded and kept
// once, a file that is no picture is refused once (each was read and refused
// for every item, a minute on the window's thread for 2,000 of them). The next
// request tries a refused file again, once.
TEST_F(ImageCollectionTest, AFileIsReadOnceForEverySpellingAndEveryItemOfARequest) {
  folder_.Write(L"icon.png", "no picture at all");
  folder_.Write(L"good.png", Fixture(L"picture.png"));
  test::ScopedImportPatch patch("kernel32.dll", "ReadFile", reinterpret_cast<void*>(&CountedReadFile), &g_readFile);
  ASSERT_TRUE(patch.patched());
  struct Case {
    std::vector<std::wstring> spellings;
    bool shown;
  };
  const Case cases[] = {
      {{L"icon.png", L"ICON.png", L"icon.png.", L"/icon.png", L".\\Icon.PNG"}, false},
      {{L"good.png", L"GOOD.PNG", L"good.png.", L"\\good.png"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.spellings[0]));
    for (int request = 0; request < 2; ++request) {
      pictures_.ForgetFailures();
      g_fileReads = 0;
      const int count = pictures_.Count();
      std::set<int> indices;
      for (int item = 0; item < 1000; ++item)
        indices.insert(pictures_.LoadImageIntoCollection(c.spellings[item % c.spellings.size()]));
      ASSERT_EQ(indices.size(), 1u);
      EXPECT_EQ(*indices.begin() >= 0, c.shown);
      // The first request reads the file once; a picture is not read again.
      EXPECT_EQ(g_fileReads > 0, request == 0 || !c.shown);
      EXPECT_LE(g_fileReads, 2);
      EXPECT_EQ(pictures_.Count(), c.shown && request == 0 ? count + 1 : count);
    }
  }
}

// What the collection keeps is the first frame, made as small as the window
// asks: an animation of a large canvas is not kept whole for the window's life.
TEST_F(ImageCollectionTest, KeepsTheFirstFrameAsTheWindowAsksForIt) {
  store_.Store(L"animated.gif", Fixture(L"animated.gif"));
  std::vector<std::pair<int, size_t>> given;  // width, frames
  ImageCollection pictures(store_, folder_.path(), [&](DecodedImage image) {
    given.emplace_back(image.width, image.frames.size());
    return DecodedImage{1, 1, {{{kBlue}, 0, {0, 0, 1, 1}}}};
  });
  const int index = pictures.LoadImageIntoCollection(L"animated.gif");
  ASSERT_GE(index, 0);
  EXPECT_EQ(given, (std::vector<std::pair<int, size_t>>{{2, 1}}));
  EXPECT_EQ(pictures.Image(index).width, 1);
  ExpectPixels(pictures.Image(index).frames[0].pixels, {kBlue}, 0);
}

// A picture file is read whole on the window's thread: one past the limit is
// refused as one that does not decode, whatever it starts with.
TEST_F(ImageCollectionTest, APictureFileOverTheLimitIsRefused) {
  const struct {
    const wchar_t* name;
    uint64_t size;
    bool shown;
  } cases[] = {{L"at.png", kLongestPictureFile, true}, {L"over.png", kLongestPictureFile + 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
    // The picture, then zeros that the disk need not hold: the decoder stops
    // at the picture's end.
    const std::filesystem::path file = test::SparseFile(folder_.path() / c.name, c.size);
    const std::string picture = Fixture(L"picture.png");
    std::fstream(file, std::ios::in | std::ios::out | std::ios::binary).write(picture.data(), picture.size());
    EXPECT_EQ(pictures_.LoadImageIntoCollection(c.name) >= 0, c.shown);
  }
}

// A file of the folder is the picture it holds when it is asked for: one
// written anew in place (the same file), or one made where a deleted one was
// (file systems hand its index to the next file made, ext4 and FAT at once),
// is read again, while a file as it was is not.
TEST_F(ImageCollectionTest, AFileIsThePictureItHoldsWhenItIsAsked) {
  auto colourOf = [&](int index) { return pictures_.Image(index).frames[0].pixels[0]; };
  folder_.Write(L"a.png", test::SquarePng(2, 0xFF0000FF));
  const int red = pictures_.LoadImageIntoCollection(L"a.png");
  ASSERT_GE(red, 0);
  EXPECT_EQ(colourOf(red), kRed);
  {
    const std::string blue = test::SquarePng(3, 0x0000FFFF);
    std::fstream(folder_.path() / L"a.png", std::ios::in | std::ios::out | std::ios::binary).write(blue.data(), blue.size());
  }
  const int blue = pictures_.LoadImageIntoCollection(L"A.PNG");
  ASSERT_GE(blue, 0);
  EXPECT_NE(blue, red);
  EXPECT_EQ(colourOf(blue), kBlue);
  EXPECT_EQ(pictures_.LoadImageIntoCollection(L"a.png"), blue);

  std::filesystem::remove(folder_.path() / L"a.png");
  folder_.Write(L"b.png", test::SquarePng(2, 0x00FF00FF));
  const int green = pictures_.LoadImageIntoCollection(L"b.png");
  ASSERT_GE(green, 0);
  EXPECT_EQ(colourOf(green), kGreen);
  EXPECT_EQ(pictures_.LoadImageIntoCollection(L"a.png"), -1);
  EXPECT_EQ(pictures_.Count(), 3);
}

}  // namespace
}  // namespace qh
