#pragma once
// A display mode: resolution, colour depth and refresh rate.

#include <cstdint>

struct ScreenMode {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t bits = 0;       // bits per pixel; 0 leaves the depth as it is
  uint32_t frequency = 0;  // Hz; 0 for the display's default
};

inline bool operator==(const ScreenMode& a, const ScreenMode& b) {
  return a.width == b.width && a.height == b.height && a.bits == b.bits && a.frequency == b.frequency;
}
