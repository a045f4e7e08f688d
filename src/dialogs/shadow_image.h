#pragma once
#include <windows.h>

#include <cstdint>
#include <span>

#include "dialogs/gblur.h"

namespace qh {

// A shadow's shape: a black rounded rectangle `margin` pixels inside a white
// box, its corners ellipses `corner` pixels wide and high.
struct ShadowShape {
  int width = 0, height = 0;
  int margin = 0;
  int corner = 0;
};

// The shape drawn by GDI, black on white, as a 24-bit bitmap.
DibPixels DrawShadowShape(const ShadowShape& shape);

// The shape blurred with `radius` and coloured as ColorizeShadowBitmap colours
// it, into `pixels` (width x height, top row first): the very pixels the whole
// blur gives, at a cost that depends on the blur alone, not on the box's size.
void BuildShadowImage(const ShadowShape& shape, double radius, COLORREF color, std::span<uint32_t> pixels);

}  // namespace qh
