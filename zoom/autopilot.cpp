// The autopilot's choice: a coarse grid of cells over the picture about to be shown, each
// with a measure of its local detail; every allowed source window (corners on the grid) is
// scored from the cells it covers, and the cursor moves a bounded step toward the best.
#include "zoom/autopilot.h"

#include <algorithm>
#include <cmath>

#include "image/pix16.h"

namespace {

// Samples per cell and axis at most: enough to tell texture from flat country at a small
// fraction of the cost of expanding the picture.
constexpr uint32_t kSamplesPerCellAxis = 12;
// A best window scoring below this has nothing at all in it: nothing to head for, so
// wander. Any speck of detail scores more and is headed for, since the zoom grows it.
constexpr float kFlatScore = 1e-4f;
// How far the forced move after sitting still must go at least, in cursor units.
constexpr float kLeaveDistance = 0.25f;
// A window near the last cycle's target (carried into the new picture) wins ties, so
// that two nearly equal windows do not make the cursor swing between them.
constexpr float kKeepBonus = 1.15f;
constexpr float kKeepRadius = 0.125f;
constexpr float kTwoPi = 6.28318530718f;

float Clamp(float v, float low, float high) { return std::min(std::max(v, low), high); }

struct HueCircle {
  float cosine[32];
  float sine[32];
  HueCircle() {
    for (int i = 0; i < 32; ++i) {
      cosine[i] = std::cos(kTwoPi * static_cast<float>(i) / 32.0f);
      sine[i] = std::sin(kTwoPi * static_cast<float>(i) / 32.0f);
    }
  }
};
const HueCircle kHue;

}  // namespace

// Per cell: the spread of value, and the spread of hue where there is colour to see (a
// hue under no saturation or no light shows nothing); a black cell has no detail.
void Autopilot::MeasureCells(const Pix16& picture) {
  const uint32_t cellW = picture.width / kCells;
  const uint32_t cellH = picture.height / kCells;
  const uint32_t stepX = std::max<uint32_t>(1, cellW / kSamplesPerCellAxis);
  const uint32_t stepY = std::max<uint32_t>(1, cellH / kSamplesPerCellAxis);
  for (int cy = 0; cy < kCells; ++cy) {
    for (int cx = 0; cx < kCells; ++cx) {
      float n = 0, sumV = 0, sumV2 = 0, sumS = 0, hc = 0, hs = 0;
      for (uint32_t y = cy * cellH; y < (cy + 1) * cellH; y += stepY) {
        const uint16_t* row = picture.next + static_cast<size_t>(y) * picture.width;
        for (uint32_t x = cx * cellW; x < (cx + 1) * cellW; x += stepX) {
          const uint16_t p = row[x];
          const float v = static_cast<float>(p & 31);
          const float s = static_cast<float>((p >> 5) & 31);
          const int h = (p >> 10) & 31;
          n += 1;
          sumV += v;
          sumV2 += v * v;
          sumS += s;
          hc += kHue.cosine[h];
          hs += kHue.sine[h];
        }
      }
      Cell& cell = cells[cy * kCells + cx];
      cell = Cell{};
      if (n == 0) continue;
      const float meanV = sumV / n;
      const float sdV = std::sqrt(std::max(0.0f, sumV2 / n - meanV * meanV));
      const float hueSpread = 1.0f - std::sqrt(hc * hc + hs * hs) / n;
      // Hue shows only where there is colour and light.
      const float light = std::min(1.0f, meanV / 8.0f);
      cell.detail = sdV / 31.0f + 0.5f * hueSpread * (sumS / n / 31.0f) * light;
      cell.meanV = meanV;
    }
  }
}

// The local detail of the window's cells, those near its centre counting most (the zoom
// keeps going toward the middle of what it chose), plus the spread of their brightness: a
// frame of several flat patches of different light is not flat either.
float Autopilot::WindowScore(int cornerX, int cornerY) const {
  constexpr int kSpan = kCells / 2;
  float detail = 0, weights = 0, sumV = 0, sumV2 = 0;
  for (int j = 0; j < kSpan; ++j) {
    for (int i = 0; i < kSpan; ++i) {
      const Cell& cell = cells[(cornerY + j) * kCells + cornerX + i];
      const float w = static_cast<float>((1 + std::min(i, kSpan - 1 - i)) *
                                         (1 + std::min(j, kSpan - 1 - j)));
      detail += w * cell.detail;
      weights += w;
      sumV += cell.meanV;
      sumV2 += cell.meanV * cell.meanV;
    }
  }
  constexpr float n = kSpan * kSpan;
  const float meanV = sumV / n;
  const float sdV = std::sqrt(std::max(0.0f, sumV2 / n - meanV * meanV));
  return detail / weights + 0.5f * sdV / 31.0f;
}

bool Autopilot::SatStill() const {
  if (recentCount < kMaxDwell) return false;
  for (int i = 0; i < kMaxDwell; ++i) {
    if (std::hypot(recentX[i] - x, recentY[i] - y) > kStillRadius) return false;
  }
  return true;
}

void Autopilot::ChooseTarget(float* tx, float* ty) {
  const bool leave = SatStill();
  float best = -1.0f;
  float bestScore = 0.0f;
  for (int j = 0; j < kCorners; ++j) {
    for (int i = 0; i < kCorners; ++i) {
      const float cx = static_cast<float>(i) / (kCorners - 1) - 0.5f;
      const float cy = static_cast<float>(j) / (kCorners - 1) - 0.5f;
      if (leave && std::hypot(cx - x, cy - y) < kLeaveDistance) continue;
      const float score = WindowScore(i, j);
      float ranked = score;
      if (hasTarget && std::hypot(cx - targetX, cy - targetY) <= kKeepRadius) {
        ranked *= kKeepBonus;
      }
      if (ranked > best) {
        best = ranked;
        bestScore = score;
        *tx = cx;
        *ty = cy;
      }
    }
  }
  lastBest = bestScore;
  if (bestScore < kFlatScore) {
    // Nothing to head for: circle round, so that the zoom keeps travelling and finds
    // country with detail again.
    wanderAngle += 0.9f;
    *tx = 0.4f * std::cos(wanderAngle);
    *ty = 0.4f * std::sin(wanderAngle);
  }
}

POINT Autopilot::NextCursor(const Pix16& picture, int clientWidth, int clientHeight) {
  if (picture.next != nullptr && picture.width >= kCells && picture.height >= kCells) {
    MeasureCells(picture);
    float tx = x, ty = y;
    ChooseTarget(&tx, &ty);
    float dx = tx - x, dy = ty - y;
    const float distance = std::hypot(dx, dy);
    // Half the way, at most a bounded step: the cursor eases in instead of overshooting.
    const float step = std::min(kMaxStep, 0.5f * distance);
    if (distance > 0.0f) {
      dx *= step / distance;
      dy *= step / distance;
    }
    x = Clamp(x + dx, -0.5f, 0.5f);
    y = Clamp(y + dy, -0.5f, 0.5f);
    // This cycle takes the window under the cursor to the whole picture: a point at t in
    // this picture's cursor units lies at 2 (t - cursor) in the next one.
    targetX = Clamp(2.0f * (tx - x), -0.5f, 0.5f);
    targetY = Clamp(2.0f * (ty - y), -0.5f, 0.5f);
    hasTarget = true;
    std::copy(recentX.begin() + 1, recentX.end(), recentX.begin());
    std::copy(recentY.begin() + 1, recentY.end(), recentY.begin());
    recentX.back() = x;
    recentY.back() = y;
    recentCount = std::min(recentCount + 1, kMaxDwell);
  }
  cycles += 1;
  if (clientWidth <= 0 || clientHeight <= 0) return POINT{0, 0};
  return POINT{static_cast<LONG>(std::lround((x + 1.0f) * 0.5f * clientWidth)),
               static_cast<LONG>(std::lround((1.0f - y) * 0.5f * clientHeight))};
}
