/*
 * Builds Picture objects from bitmaps, icons, raw pixels or already decoded frames, checking that
 * every frame's pixel count matches the shared size, and hands out one reusable 32-bit bitmap per
 * picture. Bitmap records which frame that bitmap holds, so stepping one frame forward copies only
 * that frame's changed area while any other jump copies the whole frame.
 */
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
  // Alpha counts as present when any pixel is less than fully opaque; only fully opaque icons fall
  // back to the mask, whose set pixels become fully transparent zeros. The mask must be as wide
  // and at least as tall, so its pixel count covers every index used.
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
  std::vector<Frame> frames;
  frames.push_back({std::move(pixels), 0});
  // Pixels whose count differs from width times height make FromFrames fail, and an empty Picture
  // comes back.
  return FromFrames(std::move(frames)).value_or(Picture());
}

std::optional<Picture> Picture::FromFrames(std::vector<Frame> frames) {
  if (frames.empty()) return std::nullopt;
  for (const Frame& frame : frames)
    if (frame.pixels.width != frames[0].pixels.width || frame.pixels.height != frames[0].pixels.height ||
        frame.pixels.pixels.size() != static_cast<size_t>(frame.pixels.width) * frame.pixels.height)
      return std::nullopt;
  Picture picture;
  picture.image_.width = frames[0].pixels.width;
  picture.image_.height = frames[0].pixels.height;
  for (Frame& frame : frames) {
    const std::vector<DWORD> pixels = std::move(frame.pixels.pixels);
    // The frames arrive fully composed, so each one's changed area is the whole picture.
    picture.image_.frames.push_back({std::vector<uint32_t>(pixels.begin(), pixels.end()), frame.delayMs,
                                     {0, 0, picture.image_.width, picture.image_.height}});
  }
  return picture;
}

std::optional<Picture> Picture::FromDecoded(DecodedImage image) {
  if (image.frames.empty() || image.width <= 0 || image.height <= 0) return std::nullopt;
  const size_t size = static_cast<size_t>(image.width) * image.height;
  for (const DecodedFrame& frame : image.frames)
    if (frame.pixels.size() != size) return std::nullopt;
  Picture picture;
  picture.image_ = std::move(image);
  return picture;
}

HBITMAP Picture::Bitmap(size_t index) const {
  if (index >= FrameCount()) return nullptr;
  if (bitmap_ && bitmapFrame_ == index) return bitmap_.get();
  // A bitmap made now holds nothing yet: only one that holds the frame before
  // may take the next frame's changes alone.
  const bool holdsFrameBefore = bitmap_ && bitmapFrame_ + 1 == index;
  if (!bitmap_) {
    bitmap_ = CreateBitmap32(Width(), Height(), &bitmapBits_);
    if (!bitmap_) return nullptr;
  }
  const DecodedFrame& frame = image_.frames[index];
  const PixelArea whole{0, 0, Width(), Height()};
  PixelArea area = holdsFrameBefore ? frame.changed : whole;
  // The area is clipped to the picture, and an empty or inverted area copies nothing. Example:
  // holding frame 2 and asked for 3, only frame 3's changed rectangle is copied; asked for 5, or
  // for 0 after the last frame, every row is.
  area = {std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, whole.right),
          std::min(area.bottom, whole.bottom)};
  GdiFlush();  // nothing still queued may draw into the bitmap while it is refilled
  auto* bits = static_cast<uint32_t*>(bitmapBits_);
  for (int y = area.top; y < area.bottom; ++y) {
    const size_t row = static_cast<size_t>(y) * Width();
    if (area.right > area.left)
      std::memcpy(bits + row + area.left, frame.pixels.data() + row + area.left,
                  static_cast<size_t>(area.right - area.left) * sizeof(uint32_t));
  }
  bitmapFrame_ = index;
  return bitmap_.get();
}

}  // namespace qh::ui
