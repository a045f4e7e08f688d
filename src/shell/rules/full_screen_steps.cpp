#include "shell/rules/full_screen_steps.h"

#include <cmath>

namespace qh {

int RoundHalfEven(double value) {
  const double lower = std::floor(value);
  const double fraction = value - lower;
  double result = lower;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(lower, 2.0) != 0)) result = lower + 1;
  return static_cast<int>(result);
}

std::array<ui::Bounds, 5> FullScreenSteps(const ui::Bounds& start, int screenWidth, int screenHeight) {
  std::array<ui::Bounds, 5> steps{};
  for (int i = 1; i <= 5; ++i) {
    const double t = i / 5.0;
    steps[i - 1] = {RoundHalfEven(start.left * (1 - t)), RoundHalfEven(start.top * (1 - t)),
                    RoundHalfEven(start.width + static_cast<double>(screenWidth - start.width) * t),
                    RoundHalfEven(start.height + static_cast<double>(screenHeight - start.height) * t)};
  }
  return steps;
}

}  // namespace qh
