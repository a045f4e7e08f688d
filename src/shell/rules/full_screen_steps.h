#pragma once
#include <windows.h>

#include <array>

#include "ui/control.h"  // ui::Bounds

namespace qh {

// The nearest whole number; a half goes to the even neighbour.
int RoundHalfEven(double value);

// The five rectangles the window passes through on its way to full screen, from
// `start` (after the border change) to the whole of `monitor`, the one the
// window is on.
std::array<ui::Bounds, 5> FullScreenSteps(const ui::Bounds& start, const RECT& monitor);

}  // namespace qh
