#pragma once
#include <array>

#include "ui/control.h"  // ui::Bounds

namespace qh {

// The nearest whole number; a half goes to the even neighbour.
int RoundHalfEven(double value);

// The five rectangles the window passes through on its way to full screen, from
// `start` (after the border change) to (0, 0) with the screen's size.
std::array<ui::Bounds, 5> FullScreenSteps(const ui::Bounds& start, int screenWidth, int screenHeight);

}  // namespace qh
