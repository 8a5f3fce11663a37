// The icon's picture from the synthesis: the zoom engine's own sequence of pictures, seeded
// with a fixed number and always zoomed into the centre.

#include <cstdint>

#include "app/tools/icon_source.h"
#include "image/pix16.h"

namespace {

constexpr uint32_t kSeed = 20261222;
// Enough cycles for the first structures to fill the picture, with the noise levels
// already moving (they step from the tenth cycle on).
constexpr int kCycles = 16;

Rgb FromDisplayPixel(uint16_t p) {
  const int r = (p >> 11) & 31, g = (p >> 6) & 31, b = (p >> 1) & 31;
  return {r << 3 | r >> 2, g << 3 | g >> 2, b << 3 | b >> 2};
}

}  // namespace

const char* SourceDescription() { return "a zoom of the program's own synthesis"; }

Picture SourcePicture(int width, int height) {
  const auto w = static_cast<uint32_t>(width), h = static_cast<uint32_t>(height);
  Pix16 pix;
  pix.seed = kSeed;
  pix.SetSize(w, h);
  pix.Fill(3);
  pix.SetCyclePeriods(3, 5, 7);
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    pix.SetFocus(w / 4, h / 4);
    if (cycle >= 10) pix.StepCycle();
    pix.Swap();
    pix.Expand(0, h / 2 - 1);
  }
  pix.ConvertAll();
  Picture picture{width, height, {}};
  const auto* display = reinterpret_cast<const uint8_t*>(pix.pixels);
  for (uint32_t y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const uint16_t*>(display + y * pix.pitch);
    for (uint32_t x = 0; x < w; ++x) picture.pixels.push_back(FromDisplayPixel(row[x]));
  }
  return picture;
}
