#include "dialogs/gblur.h"

#include <algorithm>
#include <cmath>

#include "common/failure.h"

namespace qh {
namespace {

// The weights are first laid out this far at least, as they always were; a wider
// Gaussian gets room for its whole cut kernel (the cut falls near 3.1 standard
// deviations), so a large blur at twice the scale is the same blur, not one cut
// short at a hundred pixels.
constexpr int kLeastReach = 100;

int ReachFor(double radius) { return std::max(kLeastReach, static_cast<int>(std::ceil(5 * radius))); }

int ClampIndex(int low, int high, int index) { return std::clamp(index, low, high); }

void Normalise(BlurKernel& kernel, int size) {
  double sum = 0;
  for (int j = -size; j <= size; ++j) sum += kernel.Weight(j);
  for (int j = -size; j <= size; ++j) kernel.weights[static_cast<size_t>(j + kernel.reach)] /= static_cast<float>(sum);
}

}  // namespace

// Rounded, not truncated: weights that sum to a hair under one would otherwise
// turn white into 254 and lay a faint veil over the whole shadow box.
uint8_t ClampToByte(double value) {
  if (!(value > 0)) return 0;
  if (value >= 254.5) return 255;
  return static_cast<uint8_t>(value + 0.5);
}

DibPixels::DibPixels(int width, int height, int bitsPerPixel, uint8_t fill)
    : width(width), height(height), bitsPerPixel(bitsPerPixel) {
  bytes.assign(static_cast<size_t>(Stride()) * static_cast<size_t>(height), fill);
}

BlurKernel BuildBlurKernel(double radius) {
  BlurKernel kernel;
  if (!(radius > 0)) {
    kernel.weights[0] = 1;
    return kernel;
  }
  kernel.reach = ReachFor(radius);
  kernel.weights.assign(static_cast<size_t>(2 * kernel.reach + 1), 0.0f);
  for (int j = -kernel.reach; j <= kernel.reach; ++j)
    kernel.weights[static_cast<size_t>(j + kernel.reach)] = static_cast<float>(std::exp(-(j / radius) * (j / radius) / 2));
  Normalise(kernel, kernel.reach);
  // Drop the outer weights that together stay below half a step of an 8-bit value.
  int size = kernel.reach;
  double dropped = 0;
  while (dropped < 1.0 / (2 * 255) && size > 1) {
    dropped += 2 * kernel.Weight(size);
    --size;
  }
  for (int j = size + 1; j <= kernel.reach; ++j) {
    kernel.weights[static_cast<size_t>(kernel.reach + j)] = 0;
    kernel.weights[static_cast<size_t>(kernel.reach - j)] = 0;
  }
  Normalise(kernel, size);
  kernel.size = size;
  return kernel;
}

void BlurLine(std::span<uint8_t> line, const BlurKernel& kernel, std::vector<uint8_t>& scratch) {
  const int count = static_cast<int>(line.size() / 3);
  if (count == 0) return;
  scratch.resize(line.size());
  for (int i = 0; i < count; ++i) {
    double sums[3] = {};
    for (int n = -kernel.size; n <= kernel.size; ++n) {
      const uint8_t* pixel = &line[static_cast<size_t>(ClampIndex(0, count - 1, i - n)) * 3];
      double weight = kernel.Weight(n);
      for (int channel = 0; channel < 3; ++channel) sums[channel] += weight * pixel[channel];
    }
    for (int channel = 0; channel < 3; ++channel)
      scratch[static_cast<size_t>(i) * 3 + channel] = ClampToByte(sums[channel]);
  }
  std::copy_n(scratch.begin(), line.size(), line.begin());
}

void GBlur(DibPixels& bitmap, double radius) {
  if (bitmap.bitsPerPixel != 24) throw Failure(L"GBlur only works for 24-bit bitmaps");
  BlurKernel kernel = BuildBlurKernel(radius);
  if (kernel.size == 0 || bitmap.width <= 0 || bitmap.height <= 0) return;
  std::vector<uint8_t> scratch;
  const size_t rowBytes = static_cast<size_t>(bitmap.width) * 3;
  for (int y = 0; y < bitmap.height; ++y) BlurLine({bitmap.Row(y), rowBytes}, kernel, scratch);
  std::vector<uint8_t> column(static_cast<size_t>(bitmap.height) * 3);
  for (int x = 0; x < bitmap.width; ++x) {
    for (int y = 0; y < bitmap.height; ++y) std::copy_n(bitmap.Row(y) + x * 3, 3, &column[static_cast<size_t>(y) * 3]);
    BlurLine(column, kernel, scratch);
    for (int y = 0; y < bitmap.height; ++y) std::copy_n(&column[static_cast<size_t>(y) * 3], 3, bitmap.Row(y) + x * 3);
  }
}

std::vector<uint32_t> ColorizeShadowBitmap(const DibPixels& shadow, COLORREF color) {
  const int step = shadow.bitsPerPixel / 8;
  std::vector<uint32_t> result;
  result.reserve(static_cast<size_t>(shadow.width) * static_cast<size_t>(std::max(shadow.height, 0)));
  for (int y = 0; y < shadow.height; ++y) {
    const uint8_t* pixel = shadow.Row(y);
    // Black gives 255 and white 0 by the same rule.
    for (int x = 0; x < shadow.width; ++x, pixel += step)
      result.push_back(ShadowPixel(255 - (uint32_t{pixel[0]} + pixel[1] + pixel[2]) / 3, color));
  }
  return result;
}

uint32_t ShadowPixel(uint32_t alpha, COLORREF color) {
  const uint32_t red = GetRValue(color), green = GetGValue(color), blue = GetBValue(color);
  return alpha << 24 | (red * alpha / 255) << 16 | (green * alpha / 255) << 8 | blue * alpha / 255;
}

}  // namespace qh
