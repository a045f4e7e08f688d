#pragma once
#include <cstdint>
#include <string_view>

namespace qh {

// What a GIF declares, read from its blocks without decoding any of them: the
// screen, the frames, and the pixels the frames say they hold together (each
// counted whole, wherever it lies: the platform's decoder decodes every one of
// them, on the screen or not).
struct GifLayout {
  uint32_t width = 0;
  uint32_t height = 0;
  uint64_t frames = 0;
  uint64_t declaredPixels = 0;
};

// The blocks as far as they can be read: a file cut short or damaged gives
// what came before the damage, which is all a decoder can reach either. A
// frame counts from its whole descriptor on, whether its data follows or not.
GifLayout ReadGifLayout(std::string_view bytes);

}  // namespace qh
