#include "ui/picture.h"

#include <cstring>

namespace qh::ui {

std::optional<Picture> Picture::FromBitmap(HBITMAP bitmap) {
  auto pixels = ReadBitmapPixels(bitmap);
  if (!pixels) return std::nullopt;
  return FromPixels(std::move(*pixels));
}

Picture Picture::FromPixels(Pixels pixels) {
  Picture picture;
  picture.frames_.push_back({std::move(pixels), 0});
  picture.bitmaps_.resize(1);
  return picture;
}

std::optional<Picture> Picture::FromFrames(std::vector<Frame> frames) {
  if (frames.empty()) return std::nullopt;
  for (const Frame& frame : frames)
    if (frame.pixels.width != frames[0].pixels.width || frame.pixels.height != frames[0].pixels.height ||
        frame.pixels.pixels.size() != static_cast<size_t>(frame.pixels.width) * frame.pixels.height)
      return std::nullopt;
  Picture picture;
  picture.frames_ = std::move(frames);
  picture.bitmaps_.resize(picture.frames_.size());
  return picture;
}

HBITMAP Picture::Bitmap(size_t index) const {
  if (index >= frames_.size()) return nullptr;
  UniqueBitmap& bitmap = bitmaps_[index];
  if (!bitmap) {
    const Pixels& pixels = frames_[index].pixels;
    void* bits = nullptr;
    bitmap = CreateBitmap32(pixels.width, pixels.height, &bits);
    if (bits) std::memcpy(bits, pixels.pixels.data(), pixels.pixels.size() * sizeof(DWORD));
  }
  return bitmap.get();
}

}  // namespace qh::ui
