/*
 * Drives a 16-bit picture object through sizing, filling, focus clamping and swapping, and reads
 * the results straight from its public fields. SetSize has to succeed before pixels are touched,
 * because both store pointers are null until then and null again after a failed call. Fill writes
 * into `next`, so pixel checks look there and not in `current`. Expected pixels come from a
 * separate RandomSource started from the same seed, which makes the order and number of draws part
 * of what is checked.
 */
#include "image/pix16.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace {

// A failed SetSize is reported here but does not stop the test, and the picture is returned all
// the same. The seed takes effect when Fill reseeds from it.
std::unique_ptr<Pix16> Sized(uint32_t w, uint32_t h, uint32_t seed = 1) {
  auto pix = std::make_unique<Pix16>();
  pix->seed = seed;
  EXPECT_EQ(pix->SetSize(w, h), 1);
  return pix;
}

uint16_t At(const Pix16& pix, uint32_t x, uint32_t y) { return pix.next[y * pix.width + x]; }

TEST(Pix16, ConstructionState) {
  Pix16 pix;
  EXPECT_EQ(pix.width, 0u);
  EXPECT_EQ(pix.current, nullptr);
  EXPECT_EQ(pix.next, nullptr);
  EXPECT_EQ(pix.Display().pixels, nullptr);
  EXPECT_EQ(pix.seed, 1u);
  EXPECT_EQ(pix.cycleCount, 1u);
  EXPECT_EQ(pix.focusX, -1) << "no size yet: the clamp has nothing to hold on to";
  EXPECT_EQ(pix.focusY, -1);
  EXPECT_EQ(pix.huePeriod, 4294967295u);
  EXPECT_EQ(pix.hueOffset, 0u);
  EXPECT_EQ(pix.random.j, 24);
  EXPECT_EQ(pix.random.last, 0u);
}

TEST(Pix16, SetSizeMakesTinyRequestsTwoByTwoAndBuildsTheDisplayPicture) {
  // One short side is enough to turn the whole request into 2 by 2: {1, 1000} does not become 2 by
  // 1000.
  const uint32_t requests[][2] = {{0, 0}, {1, 1000}, {1000, 1}};
  for (const auto& r : requests) {
    Pix16 pix;
    EXPECT_EQ(pix.SetSize(r[0], r[1]), 1);
    EXPECT_EQ(pix.width, 2u);
    EXPECT_EQ(pix.height, 2u);
    EXPECT_EQ(pix.Display().width, 2u);
    EXPECT_EQ(pix.Display().pitch, 4u);
  }
  auto pix = Sized(768, 512);
  EXPECT_EQ(pix->Display().pitch, 1536u);
  EXPECT_EQ(pix->Display().format.bpp, 16u);
  EXPECT_EQ(pix->colorTable[31], 0xFFFFu) << "the colour table is built";
}

TEST(Pix16, SetSizeAgainRenewsStoresAndCycleCountButKeepsTheRest) {
  auto pix = Sized(64, 32);
  // With periods of 1 the two StepCycle calls bring the offsets to 2, which tells kept values from
  // renewed ones after the second SetSize.
  pix->SetCyclePeriods(1, 1, 1);
  pix->StepCycle();
  pix->StepCycle();
  pix->SetFocus(10, 5);
  pix->seed = 77;
  ASSERT_EQ(pix->SetSize(64, 32), 1);
  EXPECT_EQ(pix->cycleCount, 1u);
  EXPECT_EQ(pix->hueOffset, 2u);
  EXPECT_EQ(pix->satOffset, 2u);
  EXPECT_EQ(pix->focusX, 10);
  EXPECT_EQ(pix->seed, 77u);
  EXPECT_EQ(pix->huePeriod, 1u);
}

TEST(Pix16, SizeWhoseBytesCannotBeCountedFailsAsAStoreNotObtained) {
  auto pix = Sized(64, 32);
  testing::internal::CaptureStderr();
  // The two stores' pixel count is near 2^64, and at two bytes a pixel one store would need about
  // 2^65 bytes, more than a 64-bit size can hold.
  EXPECT_EQ(pix->SetSize(0xFFFFFFFFu, 0xFFFFFFFFu), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "Pix16::SetSize(): malloc() error: " + std::string(std::strerror(ENOMEM)) + "\n");
  EXPECT_EQ(pix->width, 0u);
  EXPECT_EQ(pix->height, 0u);
  EXPECT_EQ(pix->current, nullptr);
  EXPECT_EQ(pix->next, nullptr);
  EXPECT_EQ(pix->Display().width, 64u) << "the display picture keeps its size";
  // Without stores Fill refuses with 0, while the conversions find nothing to do and still report
  // 1.
  EXPECT_EQ(pix->Fill(Pix16::FILL_CENTRE), 0);
  EXPECT_EQ(pix->ConvertAll(), 1);
  EXPECT_EQ(pix->Expand(0, 10), 1);
}

TEST(Pix16, FillNeedsPicturesAndReseedsBeforeLookingAtTheType) {
  Pix16 empty;
  empty.random.Seed(5);
  empty.random.Next();
  const RandomSource before = empty.random;
  EXPECT_EQ(empty.Fill(3), 0);
  EXPECT_EQ(std::memcmp(&empty.random, &before, sizeof before), 0) << "no reseed without pictures";

  auto pix = Sized(16, 8, 9);
  // Stepping changes the table and moves k off 55, so finding the freshly seeded table and k == 55
  // after a refused Fill proves that the reseed took place.
  pix->random.Next();
  for (int type : {0, 2, 4, 6}) {
    pix->random.Next();
    EXPECT_EQ(pix->Fill(type), 0) << type;
    RandomSource seeded;
    seeded.Seed(9);
    EXPECT_EQ(std::memcmp(pix->random.table, seeded.table, sizeof seeded.table), 0) << type;
    EXPECT_EQ(pix->random.k, 55);
  }
}

TEST(Pix16, FillCentreIsBlackWithFourRandomPixelsInOrder) {
  auto pix = Sized(768, 512, 1234);
  // The store starts as all ones, so a black pixel afterwards must have been written by Fill.
  std::memset(pix->next, 0xFF, 768 * 512 * 2);
  ASSERT_EQ(pix->Fill(Pix16::FILL_CENTRE), 1);
  RandomSource expected;
  expected.Seed(1234);
  // Half of 768 by 512 is (384, 256), so the block covers columns 383 and 384 of rows 255 and 256.
  // The list goes row by row, and its order matters because the loop takes one draw per entry.
  const uint32_t at[4][2] = {{383, 255}, {384, 255}, {383, 256}, {384, 256}};
  for (const auto& p : at) {
    EXPECT_EQ(At(*pix, p[0], p[1]), expected.Next() & 0x7FFF) << p[0] << "," << p[1];
  }
  EXPECT_EQ(pix->random.last, expected.last);
  size_t lit = 0;
  for (uint32_t i = 0; i < 768 * 512; ++i) lit += pix->next[i] != 0;
  // A masked draw can itself be 0, so fewer than four lit pixels is also a correct result.
  EXPECT_LE(lit, 4u);
  EXPECT_EQ(pix->next[0], 0);
  EXPECT_EQ(pix->next[768 * 512 - 1], 0);
}

TEST(Pix16, FlatAndNoiseFills) {
  auto pix = Sized(6, 4, 3);
  ASSERT_EQ(pix->Fill(Pix16::FILL_FLAT), 1);
  RandomSource expected;
  expected.Seed(3);
  const uint16_t colour = expected.Next() & 0x7FFF;
  for (uint32_t i = 0; i < 24; ++i) EXPECT_EQ(pix->next[i], colour) << i;

  ASSERT_EQ(pix->Fill(Pix16::FILL_NOISE), 1);
  expected.Seed(3);
  // One 32-bit draw makes two pixels, low half first, with bit 15 cleared in both. The 24 pixels
  // therefore use 12 draws.
  for (uint32_t pair = 0; pair < 12; ++pair) {
    const uint32_t w = expected.Next();
    EXPECT_EQ(pix->next[2 * pair], w & 0x7FFF) << pair;
    EXPECT_EQ(pix->next[2 * pair + 1], (w >> 16) & 0x7FFF) << pair;
  }

  // An odd pixel count leaves the last pixel as it was.
  auto odd = Sized(3, 3, 3);
  // Nine pixels hold four pairs, which cover indices 0 to 7. Index 8 gets a marker to show that it
  // is left alone.
  odd->next[8] = 0x1234;
  ASSERT_EQ(odd->Fill(Pix16::FILL_FLAT), 1);
  EXPECT_EQ(odd->next[7], colour);
  EXPECT_EQ(odd->next[8], 0x1234);
}

// The focus stays within 1 to width / 2 - 1 and 1 to height / 2 - 1, here 1 to 383 and 1 to 255.
// For example (10000, -5) becomes (383, 1).
TEST(Pix16, SetFocusClampsToTheInnerWindowCorners) {
  auto pix = Sized(768, 512);
  struct Case {
    int32_t x, y, fx, fy;
  } cases[] = {
      {0, 0, 1, 1},       {10000, -5, 383, 1}, {200, 100, 200, 100}, {-2147483647 - 1, 256, 1, 255},
      {384, 255, 383, 255}, {383, 1, 383, 1},  {1, 2147483647, 1, 255},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pix->SetFocus(c.x, c.y), 1);
    EXPECT_EQ(pix->focusX, c.fx) << c.x << "," << c.y;
    EXPECT_EQ(pix->focusY, c.fy) << c.x << "," << c.y;
  }
}

TEST(Pix16, SwapExchangesStoresWithoutCopying) {
  auto pix = Sized(8, 8);
  uint16_t* a = pix->current;
  uint16_t* b = pix->next;
  pix->Swap();
  EXPECT_EQ(pix->current, b);
  EXPECT_EQ(pix->next, a);
  pix->Swap();
  EXPECT_EQ(pix->current, a);
  EXPECT_EQ(pix->next, b);
}

}  // namespace
