// The display conversion and the noise-level cycle.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "image/pix16.h"

namespace {

// The seed must be set before Fill, which restarts the generator from it. EXPECT is used because
// ASSERT can only return from a void function.
std::unique_ptr<Pix16> Noise(uint32_t w, uint32_t h) {
  auto pix = std::make_unique<Pix16>();
  EXPECT_EQ(pix->SetSize(w, h), 1);
  pix->seed = 31;
  pix->Fill(Pix16::FILL_NOISE);
  return pix;
}

const uint16_t* DisplayRow(const Pix16& pix, uint32_t y) {
  // The pitch counts bytes, so it is applied to the byte pointer before the cast to pixels.
  return reinterpret_cast<const uint16_t*>(pix.Display().pixels + y * pix.Display().pitch);
}

TEST(Convert, RowsGoThroughTheColourTableAtThePitch) {
  auto pix = Noise(10, 6);
  // 10 pixels of 2 bytes with no padding; the memset below relies on this to cover all six rows
  // exactly.
  ASSERT_EQ(pix->Display().pitch, 20u);
  // Zero marks an unwritten pixel: table entries have their alpha bit set, so a converted pixel
  // cannot be 0.
  std::memset(pix->Display().pixels, 0, 20 * 6);
  ASSERT_EQ(pix->ConvertRows(2, 3), 1);
  for (uint32_t y = 0; y < 6; ++y) {
    for (uint32_t x = 0; x < 10; ++x) {
      const uint16_t expected = y == 2 || y == 3 ? pix->colorTable[pix->next[y * 10 + x]] : 0;
      EXPECT_EQ(DisplayRow(*pix, y)[x], expected) << x << "," << y;
    }
  }
  // Both ranges run backwards and must be refused before any clipping. Row 5, named by the second
  // call, was outside the rows converted above and so must still be 0.
  ASSERT_EQ(pix->ConvertRows(7, 6), 1);
  ASSERT_EQ(pix->ConvertRows(5, 4), 1);
  EXPECT_EQ(DisplayRow(*pix, 5)[0], 0) << "an empty range writes nothing";
}

TEST(Convert, AllRowsAndTheSameResultWhateverTheOffsets) {
  auto pix = Noise(64, 32);
  ASSERT_EQ(pix->ConvertAll(), 1);
  const size_t bytes = 64 * 2 * 32;
  // A copy, since the second conversion writes over the same store.
  const std::vector<uint8_t> first(pix->Display().pixels, pix->Display().pixels + bytes);
  for (uint32_t y = 0; y < 32; ++y) {
    for (uint32_t x = 0; x < 64; ++x) {
      ASSERT_EQ(DisplayRow(*pix, y)[x], pix->colorTable[pix->next[y * 64 + x]]);
    }
  }
  // Periods of 1 move all three offsets at every step, to 5 after five steps. They belong to the
  // expansion, so converting the same `next` again must give the same bytes.
  pix->SetCyclePeriods(1, 1, 1);
  for (int i = 0; i < 5; ++i) pix->StepCycle();
  ASSERT_EQ(pix->ConvertRows(0, 31), 1);
  EXPECT_EQ(std::memcmp(first.data(), pix->Display().pixels, bytes), 0);
}

TEST(Convert, WithoutADisplayPictureNothingIsWritten) {
  // Should the display picture not have been created, the conversion must not write through
  // its missing store.
  auto pix = Noise(16, 16);
  pix->Display().Destroy();
  // The row limit is now taken from an absent display picture, and the call still reports 1.
  EXPECT_EQ(pix->ConvertAll(), 1);
  EXPECT_EQ(pix->ConvertRows(0, 15), 1);
  // A display picture with fewer rows than `next`: rows it lacks are skipped.
  ASSERT_EQ(pix->Display().Create(16, 4, 16), 1);
  // The request for rows 0 to 15 is cut to 0 to 3, and row 3, checked below, is the last one
  // written.
  EXPECT_EQ(pix->ConvertRows(0, 15), 1);
  EXPECT_EQ(DisplayRow(*pix, 3)[5], pix->colorTable[pix->next[3 * 16 + 5]]);
}

TEST(Cycle, OneHundredAndFiveStepsOfThreeFiveSeven) {
  Pix16 pix;
  pix.SetCyclePeriods(3, 5, 7);
  // 105 = 3 * 5 * 7, so the counts 1 to 105 hold 35, 21 and 15 advances; modulo 16 that leaves 3,
  // 5 and 15.
  for (int i = 0; i < 105; ++i) pix.StepCycle();
  EXPECT_EQ(pix.hueOffset, 3u);
  EXPECT_EQ(pix.satOffset, 5u);
  EXPECT_EQ(pix.valOffset, 15u);
  EXPECT_EQ(pix.cycleCount, 106u);

  // The first advances come at counts 3, 5 and 7.
  Pix16 early;
  early.SetCyclePeriods(3, 5, 7);
  const uint32_t hue[] = {0, 0, 1, 1, 1, 2, 2}, sat[] = {0, 0, 0, 0, 1, 1, 1},
                 val[] = {0, 0, 0, 0, 0, 0, 1};
  for (int i = 0; i < 7; ++i) {
    early.StepCycle();
    EXPECT_EQ(early.hueOffset, hue[i]) << "count " << i + 1;
    EXPECT_EQ(early.satOffset, sat[i]) << "count " << i + 1;
    EXPECT_EQ(early.valOffset, val[i]) << "count " << i + 1;
  }
}

TEST(Cycle, ZeroPeriodsNeverAdvanceAndNewPeriodsResetOnlyTheOffsets) {
  Pix16 pix;
  pix.SetCyclePeriods(0, 0, 0);
  EXPECT_EQ(pix.huePeriod, 4294967295u);
  // The counts 1 to 1000 stay far below the period that stands in for 0, so no offset moves.
  for (int i = 0; i < 1000; ++i) pix.StepCycle();
  EXPECT_EQ(pix.hueOffset + pix.satOffset + pix.valOffset, 0u);
  EXPECT_EQ(pix.cycleCount, 1001u);

  pix.SetCyclePeriods(1, 2, 4);
  // Period 1 divides every count, so hue advances 20 times and passes 15 once, ending at 4. The
  // count goes from 1001 to 1021.
  for (int i = 0; i < 20; ++i) pix.StepCycle();
  EXPECT_EQ(pix.hueOffset, 20u % 16);
  pix.SetCyclePeriods(3, 5, 7);
  EXPECT_EQ(pix.hueOffset + pix.satOffset + pix.valOffset, 0u);
  EXPECT_EQ(pix.cycleCount, 1021u) << "the count runs on";

  // The count wraps at 32 bits; all-ones periods then advance once.
  pix.SetCyclePeriods(0, 0, 0);
  // Set directly, as stepping there would take over four thousand million calls. The count now
  // equals the period, so the remainder is 0 and the offset advances before the count wraps.
  pix.cycleCount = 4294967295u;
  pix.StepCycle();
  EXPECT_EQ(pix.cycleCount, 0u);
  EXPECT_EQ(pix.hueOffset, 1u);
}

}  // namespace
