#pragma once
#include <windows.h>

#include <cstdint>
#include <span>
#include <vector>

namespace qh {

// The pixels of a device-independent bitmap: rows top first, each padded to a
// multiple of four bytes, channels blue, green, red (and a fourth at 32 bits).
struct DibPixels {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 24;
  std::vector<uint8_t> bytes;

  DibPixels() = default;
  DibPixels(int width, int height, int bitsPerPixel, uint8_t fill);
  int Stride() const { return ((width * bitsPerPixel + 31) / 32) * 4; }
  uint8_t* Row(int y) { return bytes.data() + static_cast<size_t>(y) * Stride(); }
  const uint8_t* Row(int y) const { return bytes.data() + static_cast<size_t>(y) * Stride(); }
};

// Gaussian weights W[-reach ... reach], normalised and cut to the `size` on each
// side that matters for 8-bit data; the weights beyond `size` are 0.
struct BlurKernel {
  int size = 0;
  int reach = 0;
  std::vector<float> weights = std::vector<float>(1, 0.0f);
  float Weight(int offset) const {
    return offset < -reach || offset > reach ? 0.0f : weights[static_cast<size_t>(offset + reach)];
  }
};

// The radius is the Gaussian's standard deviation in pixels; a radius of 0 or
// less gives the kernel that leaves every pixel as it is.
BlurKernel BuildBlurKernel(double radius);

// A blurred channel's sum as a byte: rounded to the nearest, 0 below, 255 above.
uint8_t ClampToByte(double value);

// Blurs a line of 3-byte pixels in place; `scratch` is reused between lines.
void BlurLine(std::span<uint8_t> line, const BlurKernel& kernel, std::vector<uint8_t>& scratch);

// Blurs a 24-bit bitmap in place, rows then columns. Any other depth raises
// Failure "GBlur only works for 24-bit bitmaps".
void GBlur(DibPixels& bitmap, double radius);

// A shadow drawn black on white as one colour with alpha: white becomes fully
// transparent, black the full colour, grey in between. Premultiplied BGRA, top
// row first, ready for AlphaBlend.
std::vector<uint32_t> ColorizeShadowBitmap(const DibPixels& shadow, COLORREF color);
// One pixel of that image, from the shadow's alpha (255 - the grey's average).
uint32_t ShadowPixel(uint32_t alpha, COLORREF color);

}  // namespace qh
