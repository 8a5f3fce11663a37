// The autopilot on small pictures: it heads for the one detailed patch in bounded steps and
// with the right sense of up, leaves a spot it has sat on, and keeps moving over a picture
// with nothing to see.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "image/pix16.h"
#include "zoom/autopilot.h"

namespace {

constexpr int kSide = 64;
constexpr uint16_t kGrey = (3 << 10) | (4 << 5) | 16;  // one dull colour

struct Step {
  float x, y;
  POINT cursor;
};

// A flat picture with a patch of fine detail (every pixel another value and hue) in the
// top right corner: picture rows grow upward, so its rows are the highest ones.
void PaintPatch(Pix16* picture) {
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      uint16_t p = kGrey;
      if (x >= 40 && y >= 40) p = static_cast<uint16_t>((((x * 7 + y * 3) & 31) << 10) | (20 << 5) | ((x * 5 + y * 11) & 31));
      picture->next[y * kSide + x] = p;
    }
  }
}

void PaintFlat(Pix16* picture, uint16_t value) {
  for (int i = 0; i < kSide * kSide; ++i) picture->next[i] = value;
}

std::vector<Step> Fly(const Pix16& picture, int cycles) {
  Autopilot pilot;
  std::vector<Step> steps;
  for (int i = 0; i < cycles; ++i) {
    const POINT cursor = pilot.NextCursor(picture, 640, 480);
    steps.push_back({pilot.x, pilot.y, cursor});
  }
  return steps;
}

class AutopilotTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(picture.SetSize(kSide, kSide), 0); }
  Pix16 picture;
};

TEST_F(AutopilotTest, HeadsForTheDetailInBoundedSteps) {
  PaintPatch(&picture);
  const std::vector<Step> steps = Fly(picture, 6);
  float px = 0.0f, py = 0.0f;
  for (const Step& s : steps) {
    EXPECT_LE(std::hypot(s.x - px, s.y - py), 0.15f + 1e-4f);
    EXPECT_GT(s.x, px);  // every step brings it closer, right and up
    EXPECT_GT(s.y, py);
    px = s.x;
    py = s.y;
  }
  EXPECT_GT(steps.back().x, 0.3f);
  EXPECT_GT(steps.back().y, 0.3f);
  // Up on screen is a smaller client row; right a larger column.
  EXPECT_GT(steps.back().cursor.x, 320 + 96);
  EXPECT_LT(steps.back().cursor.y, 240 - 72);
}

TEST_F(AutopilotTest, NeverSitsOnOneSpotForLong) {
  PaintPatch(&picture);
  const std::vector<Step> steps = Fly(picture, 40);
  for (size_t first = 0; first + 6 <= steps.size(); ++first) {
    bool still = true;
    for (size_t i = first + 1; i < first + 6; ++i) {
      still = still && std::hypot(steps[i].x - steps[first].x, steps[i].y - steps[first].y) < 0.05f;
    }
    EXPECT_FALSE(still) << "six cycles in one place from cycle " << first;
  }
}

TEST_F(AutopilotTest, KeepsMovingOverNothing) {
  const uint16_t kFlats[] = {kGrey, 0 /* black */, 0x7fff /* white, one hue */};
  for (const uint16_t flat : kFlats) {
    PaintFlat(&picture, flat);
    const std::vector<Step> steps = Fly(picture, 30);
    float px = 0.0f, py = 0.0f;
    for (const Step& s : steps) {
      const float moved = std::hypot(s.x - px, s.y - py);
      EXPECT_GT(moved, 0.005f) << "flat " << flat;
      EXPECT_LE(moved, 0.15f + 1e-4f) << "flat " << flat;
      EXPECT_LE(std::fabs(s.x), 0.5f);
      EXPECT_LE(std::fabs(s.y), 0.5f);
      px = s.x;
      py = s.y;
    }
  }
}

TEST_F(AutopilotTest, TooSmallAPictureOrNoClientAreaHoldsTheCentre) {
  Pix16 tiny;
  ASSERT_NE(tiny.SetSize(8, 8), 0);
  Autopilot pilot;
  const POINT cursor = pilot.NextCursor(tiny, 640, 480);
  EXPECT_EQ(cursor.x, 320);
  EXPECT_EQ(cursor.y, 240);
  PaintPatch(&picture);
  const POINT none = pilot.NextCursor(picture, 0, 0);
  EXPECT_EQ(none.x, 0);
  EXPECT_EQ(none.y, 0);
}

}  // namespace
