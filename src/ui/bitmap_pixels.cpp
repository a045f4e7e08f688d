#include "ui/bitmap_pixels.h"

#include <algorithm>
#include <cstdint>

#include "ui/gdi.h"

namespace qh::ui {

std::optional<Pixels> ReadBitmapPixels(HBITMAP bitmap) {
  BITMAP info{};
  if (!bitmap || !GetObjectW(bitmap, sizeof(info), &info) || info.bmWidth <= 0 || info.bmHeight == 0)
    return std::nullopt;
  Pixels result;
  result.width = info.bmWidth;
  result.height = std::abs(info.bmHeight);
  result.pixels.resize(static_cast<size_t>(result.width) * result.height);
  BITMAPINFO request{};
  request.bmiHeader.biSize = sizeof(request.bmiHeader);
  request.bmiHeader.biWidth = result.width;
  request.bmiHeader.biHeight = -result.height;
  request.bmiHeader.biPlanes = 1;
  request.bmiHeader.biBitCount = 32;
  request.bmiHeader.biCompression = BI_RGB;
  ScreenDC screen;
  if (!GetDIBits(screen.get(), bitmap, 0, static_cast<UINT>(result.height), result.pixels.data(),
                 &request, DIB_RGB_COLORS))
    return std::nullopt;
  bool hasAlpha = info.bmBitsPixel == 32 &&
                  std::any_of(result.pixels.begin(), result.pixels.end(),
                              [](DWORD pixel) { return (pixel >> 24) != 0; });
  if (!hasAlpha)
    for (DWORD& pixel : result.pixels) pixel |= 0xFF000000;
  return result;
}

// Every product of a size and a position is taken in 64 bits: a picture within
// the limits is 2^26 pixels long, and 35 times that passes what an int holds.
// A target row that takes the same source rows as the row before is that row
// again, and a pixel that takes the same columns as the one before is that
// pixel: a picture one pixel high (or wide) made 36 high is averaged once, not
// 36 times.
void ScalePixels(const DWORD* source, int sourceWidth, int sourceHeight, DWORD* target,
                 int targetWidth, int targetHeight) {
  if (sourceWidth <= 0 || sourceHeight <= 0 || targetWidth <= 0 || targetHeight <= 0) return;
  const int64_t sw = sourceWidth, sh = sourceHeight, tw = targetWidth, th = targetHeight;
  int64_t previousY0 = -1, previousY1 = -1;
  for (int64_t y = 0; y < th; ++y) {
    const int64_t y0 = y * sh / th;
    const int64_t y1 = std::max(y0 + 1, (y + 1) * sh / th);
    DWORD* row = target + y * tw;
    if (y0 == previousY0 && y1 == previousY1) {
      std::copy_n(row - tw, tw, row);
      continue;
    }
    previousY0 = y0;
    previousY1 = y1;
    int64_t previousX0 = -1, previousX1 = -1;
    for (int64_t x = 0; x < tw; ++x) {
      const int64_t x0 = x * sw / tw;
      const int64_t x1 = std::max(x0 + 1, (x + 1) * sw / tw);
      if (x0 == previousX0 && x1 == previousX1) {
        row[x] = row[x - 1];
        continue;
      }
      previousX0 = x0;
      previousX1 = x1;
      uint64_t sum[4] = {};
      for (int64_t sy = y0; sy < y1; ++sy) {
        const DWORD* from = source + sy * sw;
        for (int64_t sx = x0; sx < x1; ++sx)
          for (int c = 0; c < 4; ++c) sum[c] += (from[sx] >> (8 * c)) & 0xFF;
      }
      const uint64_t count = static_cast<uint64_t>((y1 - y0) * (x1 - x0));
      DWORD out = 0;
      for (int c = 0; c < 4; ++c) out |= static_cast<DWORD>((sum[c] + count / 2) / count) << (8 * c);
      row[x] = out;
    }
  }
}

}  // namespace qh::ui
