#include "ui/picture.h"

#include <algorithm>
#include <cstring>

namespace qh::ui {

std::optional<Picture> Picture::FromBitmap(HBITMAP bitmap) {
  auto pixels = ReadBitmapPixels(bitmap);
  if (!pixels) return std::nullopt;
  return FromPixels(std::move(*pixels));
}

std::optional<Picture> Picture::FromIcon(HICON icon) {
  ICONINFO info{};
  if (!icon || !GetIconInfo(icon, &info)) return std::nullopt;
  UniqueBitmap color(info.hbmColor);
  UniqueBitmap mask(info.hbmMask);
  auto pixels = ReadBitmapPixels(color.get());
  if (!pixels) return std::nullopt;
  // An icon without alpha of its own takes its transparency from the mask.
  auto maskPixels = ReadBitmapPixels(mask.get());
  bool hasAlpha = std::any_of(pixels->pixels.begin(), pixels->pixels.end(),
                              [](DWORD pixel) { return (pixel >> 24) != 0xFF; });
  if (!hasAlpha && maskPixels && maskPixels->width == pixels->width && maskPixels->height >= pixels->height)
    for (size_t i = 0; i < pixels->pixels.size(); ++i)
      if (maskPixels->pixels[i] & 0x00FFFFFF) pixels->pixels[i] = 0;
  // Icons keep straight alpha; pictures are drawn premultiplied.
  if (hasAlpha)
    for (DWORD& pixel : pixels->pixels) {
      DWORD alpha = pixel >> 24;
      DWORD premultiplied = alpha << 24;
      for (int shift = 0; shift < 24; shift += 8)
        premultiplied |= ((((pixel >> shift) & 0xFF) * alpha + 127) / 255) << shift;
      pixel = premultiplied;
    }
  return FromPixels(std::move(*pixels));
}

Picture Picture::FromPixels(Pixels pixels) {
  Picture picture;
  picture.frames_.push_back({std::move(pixels), 0});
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
  return picture;
}

std::optional<Picture> Picture::FromDecoded(const DecodedImage& image) {
  std::vector<Frame> frames;
  frames.reserve(image.frames.size());
  for (const DecodedFrame& frame : image.frames)
    frames.push_back({Pixels{image.width, image.height, std::vector<DWORD>(frame.pixels.begin(), frame.pixels.end())},
                      frame.delayMs});
  return FromFrames(std::move(frames));
}

HBITMAP Picture::Bitmap(size_t index) const {
  if (index >= frames_.size()) return nullptr;
  if (bitmap_ && bitmapFrame_ == index) return bitmap_.get();
  if (!bitmap_) {
    bitmap_ = CreateBitmap32(Width(), Height(), &bitmapBits_);
    if (!bitmap_) return nullptr;
  }
  const Pixels& pixels = frames_[index].pixels;
  GdiFlush();  // nothing still queued may draw into the bitmap while it is refilled
  std::memcpy(bitmapBits_, pixels.pixels.data(), pixels.pixels.size() * sizeof(DWORD));
  bitmapFrame_ = index;
  return bitmap_.get();
}

}  // namespace qh::ui
