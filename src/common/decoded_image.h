#pragma once
#include <cstdint>
#include <vector>

namespace qh {

// A picture decoded from its bytes: 32-bit premultiplied BGRA pixels, top row
// first, one frame for still pictures and every frame of an animated GIF. The
// content store decodes; the window layer draws and animates.
// A rectangle of a picture's pixels, right and bottom excluded.
struct PixelArea {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const PixelArea&) const = default;
};

struct DecodedFrame {
  std::vector<uint32_t> pixels;  // width * height
  uint32_t delayMs = 0;          // how long the frame stays (animated GIF)
  // Where the frame differs from the one before it: an animation on a large
  // canvas that changes a patch is shown by redrawing the patch. The whole
  // picture for a first frame and wherever nothing narrower is known.
  PixelArea changed;
};

struct DecodedImage {
  int width = 0;
  int height = 0;
  std::vector<DecodedFrame> frames;
  bool empty() const { return frames.empty(); }
};

}  // namespace qh
