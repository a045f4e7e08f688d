#include "ui/bitmap_pixels.h"

#include <algorithm>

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

void ScalePixels(const DWORD* source, int sourceWidth, int sourceHeight, DWORD* target,
                 int targetWidth, int targetHeight) {
  for (int y = 0; y < targetHeight; ++y) {
    int y0 = y * sourceHeight / targetHeight;
    int y1 = std::max(y0 + 1, (y + 1) * sourceHeight / targetHeight);
    for (int x = 0; x < targetWidth; ++x) {
      int x0 = x * sourceWidth / targetWidth;
      int x1 = std::max(x0 + 1, (x + 1) * sourceWidth / targetWidth);
      unsigned sum[4] = {};
      for (int sy = y0; sy < y1; ++sy)
        for (int sx = x0; sx < x1; ++sx) {
          DWORD pixel = source[sy * sourceWidth + sx];
          for (int c = 0; c < 4; ++c) sum[c] += (pixel >> (8 * c)) & 0xFF;
        }
      unsigned count = static_cast<unsigned>((y1 - y0) * (x1 - x0));
      DWORD out = 0;
      for (int c = 0; c < 4; ++c) out |= ((sum[c] + count / 2) / count) << (8 * c);
      target[y * targetWidth + x] = out;
    }
  }
}

}  // namespace qh::ui
