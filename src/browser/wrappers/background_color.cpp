/*
 * Converts between framework colours and the engine's colour record by reading that four-byte
 * record as one number, clamping any nonzero outgoing alpha to opaque.
 */
#include "browser/wrappers/background_color.h"

#include <bit>
#include <cstdint>

namespace qh {

static_assert(sizeof(COREWEBVIEW2_COLOR) == sizeof(uint32_t));

COREWEBVIEW2_COLOR BackgroundColorToEngine(TColor aColor) {
  auto color = std::bit_cast<COREWEBVIEW2_COLOR>(ColorToEngineColor(aColor));
  if (color.A != 0) color.A = 255;
  return color;
}

TColor EngineToBackgroundColor(COREWEBVIEW2_COLOR aColor) {
  return EngineColorToColor(std::bit_cast<uint32_t>(aColor));
}

}  // namespace qh
