#pragma once
// The two pixel formats and the table between them.
//
// HSV pixel, 16 bits: bit 15 clear, hue index in bits 10-14 (angle 8 * hi * 360/255 degrees),
// saturation index in bits 5-9 (8 * si / 255), value index in bits 0-4 ((8 * vi + 7) / 255).
// Display pixel, RGBA 5551: red bits 11-15, green 6-10, blue 1-5, alpha bit 0 always set, as
// OpenGL reads GL_RGBA with GL_UNSIGNED_SHORT_5_5_5_1_EXT.

#include <cstdint>

struct RgbF {
  float r, g, b;
};

// The six-sector rule: h in degrees (h >= 0), s and v in 0..1; results in 0..1.
RgbF HsvToRgb(float h, float s, float v);

// The display pixel of every HSV pixel; pure data, the same on every build.
struct ColorTable {
  static constexpr uint32_t kEntries = 32768;
  void Build();
  uint16_t operator[](uint32_t hsv) const { return entry[hsv]; }
  uint16_t entry[kEntries];
};
