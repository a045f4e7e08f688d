#pragma once
#include <windows.h>

#include <optional>
#include <vector>

namespace qh::ui {

// A bitmap's pixels as premultiplied BGRA, top row first.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<DWORD> pixels;
};

// Reads any bitmap; one without alpha (or with an all-zero alpha) is opaque.
std::optional<Pixels> ReadBitmapPixels(HBITMAP bitmap);

// Resamples `source` into `target` (area averaging when shrinking, nearest
// neighbour when growing); both premultiplied BGRA.
void ScalePixels(const DWORD* source, int sourceWidth, int sourceHeight, DWORD* target,
                 int targetWidth, int targetHeight);

}  // namespace qh::ui
