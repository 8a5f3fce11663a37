#include "image/color_table.h"

namespace {

// The single-precision constants the table is defined with: their rounding decides a few
// entries whose products fall close to a multiple of 8.
constexpr float kSixtieth = 0.016666668f;
constexpr float kDegreesPerStep = 1.4117647f;  // 360 / 255
constexpr float kPerStep = 0.003921568f;        // 1 / 255, a little below it

float Single(double x) { return static_cast<float>(x); }

// A channel 0..1 as 8 bits, truncated, then its top five bits.
uint32_t Top5(float channel) {
  const auto eight = static_cast<uint32_t>(static_cast<double>(channel) * 255.0);
  return eight >> 3;
}

}  // namespace

RgbF HsvToRgb(float h, float s, float v) {
  if (s == 0.0f) return {v, v, v};
  if (!(h < 360.0f)) h = 0.0f;
  const double e = static_cast<double>(h) * kSixtieth;
  const int sector = static_cast<int>(e);
  const float f = Single(e - sector);
  const double dv = v, ds = s, df = f;
  const float p = Single(dv * (1.0 - ds));
  const float q = Single(dv * (1.0 - ds * df));
  const float t = Single(dv * (1.0 - ds * (1.0 - df)));
  switch (sector) {
    case 0: return {v, t, p};
    case 1: return {q, v, p};
    case 2: return {p, v, t};
    case 3: return {p, q, v};
    case 4: return {t, p, v};
    default: return {v, p, q};
  }
}

void ColorTable::Build() {
  for (uint32_t hi = 0; hi < 32; ++hi) {
    const float h = Single(static_cast<double>(8 * hi) * kDegreesPerStep);
    for (uint32_t si = 0; si < 32; ++si) {
      const float s = Single(static_cast<double>(8 * si) * kPerStep);
      for (uint32_t vi = 0; vi < 32; ++vi) {
        const float v = Single(static_cast<double>(8 * vi + 7) * kPerStep);
        const RgbF c = HsvToRgb(h, s, v);
        entry[hi * 1024 + si * 32 + vi] =
            static_cast<uint16_t>(Top5(c.r) * 2048 + Top5(c.g) * 64 + Top5(c.b) * 2 + 1);
      }
    }
  }
}
