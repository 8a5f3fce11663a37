// The icon's picture as a drawn pattern: a tunnel of rings whose spacing grows outward,
// coloured by angle, as a zoom into the centre looks.

#include <algorithm>
#include <cmath>

#include "app/tools/icon_source.h"

namespace {

Rgb FromHsv(double h, double s, double v) {
  const double sector = std::fmod(h, 360.0) / 60.0;
  const int i = static_cast<int>(sector);
  const double f = sector - i, p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  double r = v, g = t, b = p;
  switch (i) {
    case 1: r = q, g = v, b = p; break;
    case 2: r = p, g = v, b = t; break;
    case 3: r = p, g = q, b = v; break;
    case 4: r = t, g = p, b = v; break;
    case 5: r = v, g = p, b = q; break;
    default: break;
  }
  auto byte = [](double c) { return std::clamp(static_cast<int>(c * 255 + 0.5), 0, 255); };
  return {byte(r), byte(g), byte(b)};
}

}  // namespace

const char* SourceDescription() { return "a drawn tunnel of coloured rings"; }

Picture SourcePicture(int width, int height) {
  Picture picture{width, height, {}};
  const double pi = std::acos(-1.0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double dx = x + 0.5 - width / 2.0, dy = y + 0.5 - height / 2.0;
      const double radius = std::max(std::hypot(dx, dy), 1.0);
      const double angle = std::atan2(dy, dx) * 180 / pi + 180;
      const double ring = std::log2(radius) * 3;  // three rings per doubling
      const double hue = angle + 40 * ring;
      const double value = 0.35 + 0.65 * (0.5 + 0.5 * std::cos(2 * pi * ring));
      picture.pixels.push_back(FromHsv(hue, 0.85, value));
    }
  }
  return picture;
}
