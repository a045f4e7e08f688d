/*
 * Makes 32-bit top-down DIB sections and a memory DC that draws into one and reads its pixels back
 * as colours; also fills rectangles with a solid colour.
 */
#include "ui/gdi.h"

#include <algorithm>

namespace qh::ui {

UniqueBitmap CreateBitmap32(int width, int height, void** bits) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = std::max(width, 1);
  // A negative height puts the top row first in memory, so Pixel finds (x, y) at y * width + x.
  info.bmiHeader.biHeight = -std::max(height, 1);
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* pixels = nullptr;
  UniqueBitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0));
  if (bits) *bits = bitmap ? pixels : nullptr;
  return bitmap;
}

MemoryCanvas::MemoryCanvas(int width, int height)
    : dc_(CreateCompatibleDC(nullptr)), width_(std::max(width, 1)), height_(std::max(height, 1)) {
  void* bits = nullptr;
  bitmap_ = CreateBitmap32(width_, height_, &bits);
  bits_ = static_cast<DWORD*>(bits);
  previous_ = SelectObject(dc_, bitmap_.get());
}

MemoryCanvas::~MemoryCanvas() {
  SelectObject(dc_, previous_);
  DeleteDC(dc_);
}

COLORREF MemoryCanvas::Pixel(int x, int y) const {
  if (!bits_ || x < 0 || y < 0 || x >= width_ || y >= height_) return CLR_INVALID;
  // Pending GDI drawing is finished first. Example: the value 0x00FF8040 reads as RGB(255, 128,
  // 64).
  GdiFlush();
  DWORD bgra = bits_[static_cast<size_t>(y) * width_ + x];
  return RGB((bgra >> 16) & 0xFF, (bgra >> 8) & 0xFF, bgra & 0xFF);
}

void FillSolid(HDC dc, const RECT& rect, COLORREF color) {
  COLORREF previous = SetBkColor(dc, color);
  // Opaque output of no text fills the rectangle with the background colour, with no brush needed.
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
  SetBkColor(dc, previous);
}

}  // namespace qh::ui
