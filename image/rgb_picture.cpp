/*
 * Turns 16-bit pictures into packed RGB bytes, flipping the row order on the way. Both functions
 * share PutRgb; an HSV pixel first goes through the colour table to become a display pixel.
 */
#include "image/rgb_picture.h"

namespace {

void PutRgb(uint32_t display, uint8_t* out) {
  // Bit 0, the alpha, is dropped. A channel of 16 becomes 128 + 4 = 132.
  out[0] = WidenFive(display >> 11 & 31);
  out[1] = WidenFive(display >> 6 & 31);
  out[2] = WidenFive(display >> 1 & 31);
}

}  // namespace

std::vector<uint8_t> DisplayPictureRgb(const Image0& display) {
  const size_t w = display.width, h = display.height;
  std::vector<uint8_t> rgb(w * h * 3);
  for (size_t y = 0; y < h; ++y) {
    // The pitch is in bytes, so the row is found before the cast; with 480 rows, output row 0
    // reads row 479.
    const auto* row = reinterpret_cast<const uint16_t*>(display.pixels + (h - 1 - y) * display.pitch);
    uint8_t* out = &rgb[y * w * 3];
    for (size_t x = 0; x < w; ++x) PutRgb(row[x], out + 3 * x);
  }
  return rgb;
}

std::vector<uint8_t> HsvPictureRgb(const uint16_t* hsv, uint32_t width, uint32_t height,
                                   const ColorTable& table) {
  const size_t w = width, h = height;
  std::vector<uint8_t> rgb(w * h * 3);
  for (size_t y = 0; y < h; ++y) {
    const uint16_t* row = hsv + (h - 1 - y) * w;
    uint8_t* out = &rgb[y * w * 3];
    // The mask keeps the index within the table's 15 bits.
    for (size_t x = 0; x < w; ++x) PutRgb(table[row[x] & 0x7FFF], out + 3 * x);
  }
  return rgb;
}
