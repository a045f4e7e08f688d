// The shadow box's image, made without blurring the whole box. Inside the
// rounded rectangle the shape is flat black and outside it flat white, and
// away from the corners every row (and every column) of it is the same. So the
// blur is taken of a small shape that holds the four corners, the room the
// kernel reaches and one middle row and column, and the box's image repeats
// that middle row and column: at 4K and a blur of 100 the small shape has a
// thousandth of the pixels.
//
// The two passes of the blur are also taken by runs rather than by taps. The
// shape is black and white, so a row's blur at a pixel is 255 times the weights
// that fall on white; and the rows of the first pass come in bands of equal
// rows, so a column's blur is the sum, over the bands, of a band's value times
// the weights that fall on it. Both are sums of kernel weights over ranges,
// read from running sums of the kernel.
//
// This gives the whole blur's bytes exactly, not nearly. Every weight kept is a
// float above 2^-17 (at the largest blur a box takes, 50 at 96 DPI made 250 at
// 480 DPI, the smallest is about 2^-16.2), so a weight times a byte has at most
// 32 significant bits, none below 2^-40; sums of such up to 255 fit in the 53
// bits of a double. So every sum here and in BlurLine is exact, and their order
// does not matter.
#include "dialogs/shadow_image.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "ui/gdi.h"

namespace qh {
namespace {

// Beyond every row or column of the box.
constexpr long long kFar = 1LL << 40;

// A black run [begin, end) of a row of the shape.
struct Run {
  int begin, end;
  bool operator==(const Run&) const = default;
};

// Rows [first, last) of the small shape that are all alike.
struct Band {
  long long first, last;
  std::vector<Run> runs;
};

// Running sums of the kernel's weights.
class KernelSums {
public:
  explicit KernelSums(const BlurKernel& kernel) : size_(kernel.size), upTo_(static_cast<size_t>(2 * kernel.size + 1)) {
    double sum = 0;
    for (int n = -size_; n <= size_; ++n) upTo_[static_cast<size_t>(n + size_)] = sum += kernel.Weight(n);
  }
  // The weights of the offsets low ... high.
  double Between(long long low, long long high) const {
    low = std::max<long long>(low, -size_);
    high = std::min<long long>(high, size_);
    if (high < low) return 0;
    const double below = low > -size_ ? upTo_[static_cast<size_t>(low - 1 + size_)] : 0.0;
    return upTo_[static_cast<size_t>(high + size_)] - below;
  }
  double Total() const { return upTo_.back(); }

private:
  int size_;
  std::vector<double> upTo_;
};

// One direction of the box: the small shape keeps its first and last `keep`
// pixels and one from the middle, which all look alike.
struct Axis {
  int full = 0, small = 0, keep = 0;
  bool folded = false;

  Axis(int full, int keep) : full(full), small(full), keep(keep), folded(full > 2 * keep + 1) {
    if (folded) small = 2 * keep + 1;
  }
  int Small(int at) const {
    if (!folded || at < keep) return at;
    return at >= full - keep ? at - (full - small) : keep;
  }
};

std::vector<Run> RunsOf(const DibPixels& shape, int y) {
  std::vector<Run> runs;
  const uint8_t* row = shape.Row(y);
  for (int x = 0; x < shape.width;) {
    if (row[x * 3] >= 128) {
      ++x;
      continue;
    }
    int end = x;
    while (end < shape.width && row[end * 3] < 128) ++end;
    runs.push_back({x, end});
    x = end;
  }
  return runs;
}

// The first and last band reach beyond the box: where the blur runs past an
// edge it repeats the edge row, which is white like the band.
std::vector<Band> BandsOf(const DibPixels& shape) {
  std::vector<Band> bands;
  for (int y = 0; y < shape.height; ++y) {
    std::vector<Run> runs = RunsOf(shape, y);
    if (!bands.empty() && bands.back().runs == runs) bands.back().last = y + 1;
    else bands.push_back({y, y + 1, std::move(runs)});
  }
  bands.front().first = -kFar;
  bands.back().last = kFar;
  return bands;
}

// The first pass: each band's row blurred, as the columns x of the small
// shape will read it, bands inner.
std::vector<uint8_t> BlurBandRows(const std::vector<Band>& bands, int width, const KernelSums& sums) {
  std::vector<uint8_t> values(static_cast<size_t>(width) * bands.size());
  for (size_t b = 0; b < bands.size(); ++b)
    for (int x = 0; x < width; ++x) {
      double black = 0;
      for (const Run& run : bands[b].runs) black += sums.Between(x - run.end + 1, x - run.begin);
      values[static_cast<size_t>(x) * bands.size() + b] = ClampToByte(255 * (sums.Total() - black));
    }
  return values;
}

// The second pass over the small shape: its blurred grey, rows top first.
std::vector<uint8_t> BlurColumns(const std::vector<Band>& bands, const std::vector<uint8_t>& rows, int width,
                                 int height, const KernelSums& sums) {
  std::vector<uint8_t> grey(static_cast<size_t>(width) * static_cast<size_t>(height));
  std::vector<double> bandWeights(bands.size());
  for (int y = 0; y < height; ++y) {
    for (size_t b = 0; b < bands.size(); ++b) bandWeights[b] = sums.Between(y - bands[b].last + 1, y - bands[b].first);
    for (int x = 0; x < width; ++x) {
      const uint8_t* value = &rows[static_cast<size_t>(x) * bands.size()];
      double sum = 0;
      for (size_t b = 0; b < bands.size(); ++b)
        if (bandWeights[b] != 0) sum += value[b] * bandWeights[b];
      grey[static_cast<size_t>(y) * width + x] = ClampToByte(sum);
    }
  }
  return grey;
}

}  // namespace

DibPixels DrawShadowShape(const ShadowShape& shape) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = shape.width;
  info.bmiHeader.biHeight = -shape.height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  DibPixels pixels(shape.width, shape.height, 24, 0xFF);
  ui::UniqueBitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  ui::MemoryDC memory(nullptr);
  HDC dc = memory.get();
  if (!bitmap || !dc) return pixels;
  ui::SelectScope selectBitmap(dc, bitmap.get());
  RECT all{0, 0, shape.width, shape.height};
  ui::FillSolid(dc, all, RGB(255, 255, 255));
  ui::SelectScope pen(dc, GetStockObject(BLACK_PEN));
  ui::SelectScope brush(dc, GetStockObject(BLACK_BRUSH));
  RoundRect(dc, shape.margin, shape.margin, shape.width - shape.margin, shape.height - shape.margin, shape.corner,
            shape.corner);
  GdiFlush();
  std::memcpy(pixels.bytes.data(), bits, pixels.bytes.size());
  return pixels;
}

void BuildShadowImage(const ShadowShape& shape, double radius, COLORREF color, std::span<uint32_t> pixels) {
  const int width = shape.width, height = shape.height;
  if (width <= 0 || height <= 0 || pixels.size() < static_cast<size_t>(width) * static_cast<size_t>(height)) return;
  const BlurKernel kernel = BuildBlurKernel(radius);
  const KernelSums sums(kernel);
  // Past the margin, the corner and the kernel's reach every row is the middle one.
  const int keep = shape.margin + std::max(shape.corner, 0) + kernel.size;
  const Axis across(width, keep), down(height, keep);
  const std::vector<Band> bands = BandsOf(DrawShadowShape({across.small, down.small, shape.margin, shape.corner}));
  const std::vector<uint8_t> grey =
      BlurColumns(bands, BlurBandRows(bands, across.small, sums), across.small, down.small, sums);

  std::array<uint32_t, 256> colored;
  for (uint32_t value = 0; value < 256; ++value) colored[value] = ShadowPixel(255 - value, color);
  const size_t rowPixels = static_cast<size_t>(width);
  for (int y = 0; y < height; ++y) {
    uint32_t* row = pixels.data() + static_cast<size_t>(y) * rowPixels;
    if (down.folded && y > down.keep && y < height - down.keep) {
      std::memcpy(row, pixels.data() + static_cast<size_t>(down.keep) * rowPixels, rowPixels * sizeof(uint32_t));
      continue;
    }
    const uint8_t* source = &grey[static_cast<size_t>(down.Small(y)) * across.small];
    if (!across.folded) {
      for (int x = 0; x < width; ++x) row[x] = colored[source[x]];
      continue;
    }
    for (int x = 0; x < across.keep; ++x) row[x] = colored[source[x]];
    std::fill(row + across.keep, row + width - across.keep, colored[source[across.keep]]);
    for (int x = width - across.keep; x < width; ++x) row[x] = colored[source[x - (width - across.small)]];
  }
}

}  // namespace qh
