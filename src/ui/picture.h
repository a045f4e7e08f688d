#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/decoded_image.h"
#include "ui/bitmap_pixels.h"
#include "ui/gdi.h"

namespace qh::ui {

// A still or animated picture: frames of premultiplied 32-bit pixels, all of one
// size, each shown for its delay and knowing where it differs from the one
// before.
class Picture {
public:
  struct Frame {
    Pixels pixels;
    unsigned delayMs = 0;
  };

  Picture() = default;
  // Copies any bitmap (a decoded PNG or JPEG arrives this way).
  static std::optional<Picture> FromBitmap(HBITMAP bitmap);
  // An icon's image with its transparency (the system's warning icon, say).
  static std::optional<Picture> FromIcon(HICON icon);
  static Picture FromPixels(Pixels pixels);
  // Frames already composed to full size; they must share one size.
  static std::optional<Picture> FromFrames(std::vector<Frame> frames);
  // A picture the content store decoded (every format, GIF frames included),
  // taken over rather than copied.
  static std::optional<Picture> FromDecoded(DecodedImage image);

  bool Empty() const { return image_.frames.empty(); }
  int Width() const { return Empty() ? 0 : image_.width; }
  int Height() const { return Empty() ? 0 : image_.height; }
  size_t FrameCount() const { return image_.frames.size(); }
  const DecodedFrame& FrameAt(size_t index) const { return image_.frames.at(index); }
  // A bitmap holding one frame. There is one bitmap for the whole picture,
  // refilled when another frame is asked for: an animation of many frames keeps
  // its pixels once and one GDI handle, not a bitmap per frame. Going on to the
  // next frame refills only the area that frame changes.
  HBITMAP Bitmap(size_t index) const;

private:
  DecodedImage image_;
  mutable UniqueBitmap bitmap_;
  mutable void* bitmapBits_ = nullptr;
  mutable size_t bitmapFrame_ = 0;  // the frame bitmap_ holds, when it exists
};

}  // namespace qh::ui
