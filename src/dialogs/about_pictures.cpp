#include "dialogs/about_pictures.h"

#include <algorithm>
#include <cmath>

namespace qh {
namespace {

DWORD Opaque(int red, int green, int blue) {
  return 0xFF000000u | (static_cast<DWORD>(red) << 16) | (static_cast<DWORD>(green) << 8) |
         static_cast<DWORD>(blue);
}

int Mix(int from, int to, double share) { return static_cast<int>(std::lround(from + (to - from) * share)); }

}  // namespace

// A pale slate wash, darker towards the bottom; stretched over the whole box.
ui::Picture DefaultAboutBackground() {
  ui::Pixels pixels{8, 60, {}};
  for (int y = 0; y < pixels.height; ++y) {
    double share = y / double(pixels.height - 1);
    for (int x = 0; x < pixels.width; ++x)
      pixels.pixels.push_back(Opaque(Mix(244, 214, share), Mix(246, 222, share), Mix(249, 232, share)));
  }
  return ui::Picture::FromPixels(std::move(pixels));
}

// A quill-blue disc with a lighter ring, on a clear ground.
ui::Picture DefaultAboutBrand() {
  constexpr int kSize = 64;
  ui::Pixels pixels{kSize, kSize, {}};
  const double centre = (kSize - 1) / 2.0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      double distance = std::hypot(x - centre, y - centre);
      if (distance > 30.5) pixels.pixels.push_back(0);
      else if (distance > 26.5) pixels.pixels.push_back(Opaque(120, 170, 220));
      else pixels.pixels.push_back(Opaque(Mix(40, 24, y / 63.0), Mix(96, 62, y / 63.0), Mix(168, 128, y / 63.0)));
    }
  return ui::Picture::FromPixels(std::move(pixels));
}

}  // namespace qh
