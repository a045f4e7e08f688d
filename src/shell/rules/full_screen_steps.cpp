/*
 * Interpolates the window's bounds to a monitor in five equal steps for the full-screen
 * transition, rounding each coordinate half to even.
 */
#include "shell/rules/full_screen_steps.h"

#include <cmath>

namespace qh {

int RoundHalfEven(double value) {
  const double lower = std::floor(value);
  const double fraction = value - lower;
  double result = lower;
  // Example: 2.5 has floor 2, which is even, so it stays 2; 3.5 becomes 4; -0.5 has floor -1,
  // which is odd, so it becomes 0.
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(lower, 2.0) != 0)) result = lower + 1;
  return static_cast<int>(result);
}

// On a monitor at (0, 0) these are the primary screen's steps, number for number.
std::array<ui::Bounds, 5> FullScreenSteps(const ui::Bounds& start, const RECT& monitor) {
  const double width = static_cast<double>(monitor.right) - monitor.left;
  const double height = static_cast<double>(monitor.bottom) - monitor.top;
  std::array<ui::Bounds, 5> steps{};
  for (int i = 1; i <= 5; ++i) {
    // t runs from 0.2 to 1.0, so the first step has already moved a fifth of the way and the last
    // equals the monitor exactly. Example: left 100 toward 0 gives 80, 60, 40, 20, 0.
    const double t = i / 5.0;
    steps[i - 1] = {RoundHalfEven(start.left * (1 - t) + monitor.left * t),
                    RoundHalfEven(start.top * (1 - t) + monitor.top * t),
                    RoundHalfEven(start.width + (width - start.width) * t),
                    RoundHalfEven(start.height + (height - start.height) * t)};
  }
  return steps;
}

}  // namespace qh
