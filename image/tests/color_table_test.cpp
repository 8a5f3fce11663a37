/*
 * Checks the HSV-to-display colour table and the float conversion HsvToRgb. The fixture builds a
 * fresh table for each of its tests; Hsv packs an index into it and Split takes the resulting
 * pixel apart, so that expectations can be written as 5-bit channels.
 */
#include "image/color_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace {

// Each field must be below 32, or it runs into the next one: (1, 2, 3) gives 1024 + 64 + 3 = 1091.
uint32_t Hsv(uint32_t h, uint32_t s, uint32_t v) { return h * 1024 + s * 32 + v; }

struct Fields {
  uint32_t r, g, b, a;
};

Fields Split(uint16_t p) { return {p >> 11 & 31u, p >> 6 & 31u, p >> 1 & 31u, p & 1u}; }

class ColorTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    table = std::make_unique<ColorTable>();
    table->Build();
  }
  std::unique_ptr<ColorTable> table;
};

TEST_F(ColorTableTest, KnownColours) {
  struct Case {
    uint32_t h, s, v;
    Fields rgba;
  } cases[] = {
      {0, 0, 0, {0, 0, 0, 1}},      {0, 0, 31, {31, 31, 31, 1}}, {0, 31, 31, {31, 0, 0, 1}},
      {8, 31, 31, {16, 31, 0, 1}},  {16, 31, 31, {0, 31, 31, 1}}, {31, 31, 31, {31, 0, 5, 1}},
      {21, 16, 20, {10, 10, 20, 1}},
  };
  for (const Case& c : cases) {
    const Fields got = Split((*table)[Hsv(c.h, c.s, c.v)]);
    EXPECT_EQ(got.r, c.rgba.r) << "(" << c.h << ", " << c.s << ", " << c.v << ") red";
    EXPECT_EQ(got.g, c.rgba.g) << "(" << c.h << ", " << c.s << ", " << c.v << ") green";
    EXPECT_EQ(got.b, c.rgba.b) << "(" << c.h << ", " << c.s << ", " << c.v << ") blue";
    EXPECT_EQ(got.a, c.rgba.a) << "(" << c.h << ", " << c.s << ", " << c.v << ") alpha";
  }
}

TEST_F(ColorTableTest, EveryEntryOpaqueGreysWithoutSaturationAndBrighterWithValue) {
  for (uint32_t i = 0; i < ColorTable::kEntries; ++i) {
    const Fields f = Split((*table)[i]);
    // ASSERT ends the test at the first bad entry instead of reporting each one in turn.
    ASSERT_EQ(f.a, 1u) << i;
    const uint32_t s = i >> 5 & 31, v = i & 31;
    if (s == 0) {
      ASSERT_EQ(f.r, f.g) << i;
      ASSERT_EQ(f.g, f.b) << i;
      // Entry v has hue 0 and saturation 0, so equality with it shows that hue has no effect on
      // greys.
      ASSERT_EQ(f.r, Split((*table)[v]).r) << "grey of entry " << i << " follows value alone";
    }
    // The largest channel is the value itself, 8 v + 6 in 8 bits (just below 8 v + 7).
    ASSERT_EQ(std::max({f.r, f.g, f.b}), v) << i;
  }
}

// Hue is in degrees. 400 is expected to give the red of hue 0, not the orange of 40 degrees, whose
// green would be 0.33. For (30, 0.5, 1) the lowest channel is 0.5 and green lies half way up from
// it, at 0.75.
TEST(HsvToRgb, SectorsAndWrap) {
  struct Case {
    float h, s, v, r, g, b;
  } cases[] = {
      {0, 0, 0.5f, 0.5f, 0.5f, 0.5f},   {0, 1, 1, 1, 0, 0},     {60, 1, 1, 1, 1, 0},
      {120, 1, 1, 0, 1, 0},             {180, 1, 1, 0, 1, 1},   {240, 1, 1, 0, 0, 1},
      {300, 1, 1, 1, 0, 1},             {360, 1, 1, 1, 0, 0},   {400, 1, 0.5f, 0.5f, 0, 0},
      {30, 0.5f, 1, 1, 0.75f, 0.5f},
  };
  for (const Case& c : cases) {
    const RgbF got = HsvToRgb(c.h, c.s, c.v);
    EXPECT_NEAR(got.r, c.r, 1e-6) << c.h;
    EXPECT_NEAR(got.g, c.g, 1e-6) << c.h;
    EXPECT_NEAR(got.b, c.b, 1e-6) << c.h;
  }
}

}  // namespace
