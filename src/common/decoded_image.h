#pragma once
#include <cstdint>
#include <vector>

namespace qh {

// A picture decoded from its bytes: 32-bit premultiplied BGRA pixels, top row
// first, one frame for still pictures and every frame of an animated GIF. The
// content store decodes; the window layer draws and animates.
struct DecodedFrame {
  std::vector<uint32_t> pixels;  // width * height
  uint32_t delayMs = 0;          // how long the frame stays (animated GIF)
};

struct DecodedImage {
  int width = 0;
  int height = 0;
  std::vector<DecodedFrame> frames;
  bool empty() const { return frames.empty(); }
};

}  // namespace qh
