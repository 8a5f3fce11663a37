#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "image/expand_row.h"
#include "image/pix16.h"

namespace {

uint32_t Hsv(uint32_t h, uint32_t s, uint32_t v) { return h * 1024 + s * 32 + v; }

// A random word with the twelve 4-bit fields given (hue TL TR BL BR, then saturation, then
// value); the overlapping fields must agree on their shared bits.
uint32_t WordWithFields(const uint32_t (&fields)[12]) {
  static const int shift[12] = {0, 3, 5, 8, 10, 13, 15, 18, 20, 23, 25, 28};
  uint64_t word = 0;
  for (int i = 0; i < 12; ++i) word |= static_cast<uint64_t>(fields[i]) << shift[i];
  const uint32_t w = static_cast<uint32_t>(word);
  for (int i = 0; i < 12; ++i) EXPECT_EQ((w >> shift[i]) & 15, fields[i]) << "field " << i;
  return w;
}

std::unique_ptr<Pix16> Sized(uint32_t w, uint32_t h) {
  auto pix = std::make_unique<Pix16>();
  EXPECT_EQ(pix->SetSize(w, h), 1);
  return pix;
}

TEST(Expand, WorkedExample) {
  auto pix = Sized(4, 4);
  // The neighbourhood of (1, 1), the first pixel of the window at focus (1, 1).
  const uint32_t n[9] = {Hsv(20, 10, 5), Hsv(21, 12, 9), Hsv(22, 14, 13),
                         Hsv(19, 9, 4),  Hsv(21, 11, 8), Hsv(23, 16, 20),
                         Hsv(18, 8, 3),  Hsv(20, 30, 7), Hsv(24, 20, 31)};
  std::memset(pix->current, 0, 32);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 3; ++x) pix->current[y * 4 + x] = static_cast<uint16_t>(n[y * 3 + x]);
  }
  pix->SetFocus(1, 1);
  pix->random.last = WordWithFields({7, 12, 7, 4, 1, 6, 5, 4, 13, 11, 10, 11});
  const RandomSource before = pix->random;
  ASSERT_EQ(pix->Expand(0, 0), 1);
  EXPECT_EQ(pix->next[0], Hsv(21, 10, 12)) << "TL";
  EXPECT_EQ(pix->next[1], Hsv(22, 12, 11)) << "TR";
  EXPECT_EQ(pix->next[4], Hsv(20, 9, 9)) << "BL";
  EXPECT_EQ(pix->next[5], Hsv(19, 16, 9)) << "BR";
  // The row's second block took one step; the first used the word as it stood.
  RandomSource stepped = before;
  stepped.Next();
  EXPECT_EQ(std::memcmp(&pix->random, &stepped, sizeof stepped), 0);

  // The same block from the block function alone.
  const Neighbourhood hood{n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7], n[8]};
  const BlockPairs block = ExpandBlock(hood, before.last, 0, 0, 0, pix->noiseTable);
  EXPECT_EQ(block.top, Hsv(21, 10, 12) | Hsv(22, 12, 11) << 16);
  EXPECT_EQ(block.bottom, Hsv(20, 9, 9) | Hsv(19, 16, 9) << 16);
}

TEST(Expand, EmptyRangeChangesNothing) {
  auto pix = Sized(16, 16);
  pix->Fill(Pix16::FILL_NOISE);
  pix->SetFocus(4, 4);
  pix->Swap();
  std::memset(pix->next, 0x55, 16 * 16 * 2);
  const RandomSource before = pix->random;
  EXPECT_EQ(pix->Expand(5, 4), 1);
  EXPECT_EQ(std::memcmp(&pix->random, &before, sizeof before), 0);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(pix->next[i], 0x5555) << i;
}

// A 512 x 512 noise picture, expanded from a focus near its middle with moving offsets.
struct Outcome {
  std::vector<uint16_t> next;
  RandomSource random;
};

template <typename Strips>
Outcome ExpandNoise(Strips strips) {
  auto pix = Sized(512, 512);
  pix->seed = 2024;
  pix->Fill(Pix16::FILL_NOISE);
  pix->SetFocus(100, 140);
  pix->hueOffset = 3;
  pix->satOffset = 9;
  pix->valOffset = 14;
  pix->Swap();
  strips(*pix);
  return {std::vector<uint16_t>(pix->next, pix->next + 512 * 512), pix->random};
}

TEST(Expand, StripsDoNotChangeThePictureOrTheGenerator) {
  const Outcome whole = ExpandNoise([](Pix16& p) { p.Expand(0, 255); });
  const Outcome rows = ExpandNoise([](Pix16& p) {
    for (uint32_t r = 0; r < 256; ++r) p.Expand(r, r);
  });
  const Outcome eights = ExpandNoise([](Pix16& p) {
    for (uint32_t r = 0; r < 256; r += 8) p.Expand(r, r + 7);
  });
  EXPECT_TRUE(whole.next == rows.next);
  EXPECT_TRUE(whole.next == eights.next);
  EXPECT_EQ(std::memcmp(&whole.random, &rows.random, sizeof whole.random), 0);
  EXPECT_EQ(std::memcmp(&whole.random, &eights.random, sizeof whole.random), 0);
  // 256 rows of 255 steps each.
  RandomSource expected;
  expected.Seed(2024);
  for (int i = 0; i < 512 * 512 / 2; ++i) expected.Next();
  for (int i = 0; i < 256 * 255; ++i) expected.Next();
  EXPECT_EQ(std::memcmp(&whole.random, &expected, sizeof expected), 0);
  for (uint16_t p : whole.next) ASSERT_EQ(p & 0x8000, 0) << "bit 15 stays clear";
}

TEST(Expand, RowsPastTheWindowAreNotExpanded) {
  const Outcome whole = ExpandNoise([](Pix16& p) { p.Expand(0, 255); });
  const Outcome beyond = ExpandNoise([](Pix16& p) { p.Expand(0, 4000000000u); });
  EXPECT_TRUE(whole.next == beyond.next);
  EXPECT_EQ(std::memcmp(&whole.random, &beyond.random, sizeof whole.random), 0);
}

// Both row functions, the one in use (the vector one where the processor has it) and the
// plain one, against the row built block by block: each block from its own neighbourhood,
// the first with the word the generator left, every later one after one step.
TEST(Expand, RowFunctionsFollowTheBlockRule) {
  constexpr uint32_t kCount = 64;
  std::vector<uint16_t> source(3 * (kCount + 2));
  RandomSource fill;
  fill.Seed(99);
  for (uint16_t& p : source) p = fill.Next() & 0x7FFF;
  const uint16_t* row[3] = {&source[0], &source[kCount + 2], &source[2 * (kCount + 2)]};
  const NoiseTable noise;
  for (uint32_t offset = 0; offset < 16; offset += 5) {
    const uint32_t hue = offset, sat = 15 - offset, val = offset * 3 % 16;
    RandomSource start;
    start.Seed(offset);
    start.last = 0x9E3779B9u;

    std::vector<uint16_t> expected(4 * kCount);
    RandomSource reference = start;
    for (uint32_t i = 0; i < kCount; ++i) {
      if (i > 0) reference.Next();
      const Neighbourhood n{row[0][i], row[0][i + 1], row[0][i + 2], row[1][i], row[1][i + 1],
                            row[1][i + 2], row[2][i], row[2][i + 1], row[2][i + 2]};
      const BlockPairs block = ExpandBlock(n, reference.last, hue, sat, val, noise);
      expected[2 * i] = static_cast<uint16_t>(block.top);
      expected[2 * i + 1] = static_cast<uint16_t>(block.top >> 16);
      expected[2 * kCount + 2 * i] = static_cast<uint16_t>(block.bottom);
      expected[2 * kCount + 2 * i + 1] = static_cast<uint16_t>(block.bottom >> 16);
    }

    const std::pair<const char*, ExpandRowFunction> functions[] = {
        {"plain", ExpandRowPlain}, {"in use", ChosenExpandRow()}};
    for (auto [name, function] : functions) {
      std::vector<uint16_t> out(4 * kCount, 0xBEEF);
      ExpandRowJob job;
      job.above = row[0];
      job.middle = row[1];
      job.below = row[2];
      job.top = out.data();
      job.bottom = out.data() + 2 * kCount;
      job.count = kCount;
      job.hueOffset = hue;
      job.satOffset = sat;
      job.valOffset = val;
      job.noise = &noise;
      RandomSource random = start;
      function(job, random);
      EXPECT_TRUE(out == expected) << name << ", offset " << offset;
      EXPECT_EQ(std::memcmp(&random, &reference, sizeof random), 0) << name << ", offset " << offset;
    }
  }
}

TEST(Expand, BlackSourceWithoutOffsetsStaysBlack) {
  auto pix = Sized(64, 64);
  std::memset(pix->current, 0, 64 * 64 * 2);
  std::memset(pix->next, 0x77, 64 * 64 * 2);
  pix->random.Seed(5);
  pix->SetFocus(16, 16);
  pix->Expand(0, 31);
  for (int i = 0; i < 64 * 64; ++i) ASSERT_EQ(pix->next[i], 0) << i;
}

TEST(Expand, UniformSourceTakesEachChannelPlusItsNoise) {
  const uint32_t u = Hsv(13, 22, 9);
  auto pix = Sized(16, 16);
  for (int i = 0; i < 256; ++i) pix->current[i] = static_cast<uint16_t>(u);
  pix->SetFocus(4, 4);
  pix->random.Seed(8);
  const uint32_t w = pix->random.Next();
  pix->Expand(0, 0);
  const NoiseTable& noise = pix->noiseTable;
  const int32_t* hue = noise[(u >> 6) & 15];
  const int32_t* sat = noise[(u >> 1) & 15];
  const int32_t* val = noise[(u >> 11) & 15];
  auto pixel = [&](int hc, int sc, int vc) {
    const int32_t h = (13 + hue[hc]) & 31;
    const int32_t s = std::min(31, std::max(0, 22 + sat[sc]));
    const int32_t v = std::min(31, std::max(0, 9 + val[vc]));
    return static_cast<uint16_t>(Hsv(h, s, v));
  };
  EXPECT_EQ(pix->next[0], pixel(w & 15, (w >> 10) & 15, (w >> 20) & 15));
  EXPECT_EQ(pix->next[1], pixel((w >> 3) & 15, (w >> 13) & 15, (w >> 23) & 15));
  EXPECT_EQ(pix->next[16], pixel((w >> 5) & 15, (w >> 15) & 15, (w >> 25) & 15));
  EXPECT_EQ(pix->next[17], pixel((w >> 8) & 15, (w >> 18) & 15, w >> 28));
}

// Blocks built around a centre whose neighbours are chosen per case.
uint32_t TopLeft(uint32_t n0, uint32_t n1, uint32_t n3, uint32_t c, uint32_t w,
                 uint32_t hueOffset = 0, uint32_t satOffset = 0, uint32_t valOffset = 0) {
  static const NoiseTable noise;
  const Neighbourhood n{n0, n1, c, n3, c, c, c, c, c};
  return ExpandBlock(n, w, hueOffset, satOffset, valOffset, noise).top & 0xFFFF;
}

TEST(Expand, HueWrapsWhileSaturationAndValueClamp) {
  // Level 15 through the offsets, for a centre whose own bits give level 0 in every channel.
  // Column 15 of level 15 is +7 and column 0 is -7; 8 is +1 and 7 is -1.
  struct Case {
    const char* what;
    uint32_t pixel, w, expected;
  } cases[] = {
      {"hue 31 + 1 wraps to 0", Hsv(31, 0, 0), 8u | 7u << 10 | 8u << 20, Hsv(0, 0, 1)},
      {"hue 0 - 1 wraps to 31", Hsv(0, 0, 0), 7u | 8u << 10 | 8u << 20, Hsv(31, 1, 1)},
      {"saturation 30 + 7 clamps", Hsv(0, 30, 1), 8u | 15u << 10 | 8u << 20, Hsv(1, 31, 2)},
      {"value 1 - 7 clamps", Hsv(0, 1, 1), 8u | 8u << 10 | 0u << 20, Hsv(1, 2, 0)},
  };
  for (const Case& c : cases) {
    // Offsets of 15 minus the centre's own level bits make every level 15.
    const uint32_t hueOffset = (15 - (c.pixel >> 6)) & 15;
    const uint32_t satOffset = (15 - (c.pixel >> 1)) & 15;
    const uint32_t valOffset = (15 - (c.pixel >> 11)) & 15;
    EXPECT_EQ(TopLeft(c.pixel, c.pixel, c.pixel, c.pixel, c.w, hueOffset, satOffset, valOffset),
              c.expected)
        << c.what;
  }
}

TEST(Expand, TiesGoToTheDiagonalOverTheEdgeAndToTheOtherEdgeOverBoth) {
  // Value channel only, no noise (level 0 everywhere, w = 0): A = n3, D = n0, B = n1.
  struct Case {
    const char* what;
    uint32_t a, d, b, c, expected;
  } cases[] = {
      {"all three at equal distance: B", 8, 8, 12, 10, 12},
      {"A and D tie, B farther: D", 8, 12, 20, 10, 12},
      {"A nearest", 9, 13, 13, 10, 9},
      {"D nearest", 5, 11, 15, 10, 11},
      {"B ties with the nearer of A and D: B", 9, 13, 11, 10, 11},
  };
  for (const Case& k : cases) {
    // Saturation and hue fields are all 0, so only the value field differs.
    const uint32_t got = TopLeft(k.d, k.b, k.a, k.c, 0);
    EXPECT_EQ(got & 31, k.expected) << k.what;
  }
}

TEST(Expand, FirstBlockOfARowReusesTheLastWordOfTheRowBefore) {
  // Two identical source rows: each row's first block must use the word the previous row
  // ended with, so row 1's first block equals what row 0's last word gives at column 0.
  auto pix = Sized(8, 8);
  for (int x = 0; x < 8; ++x) {
    for (int y = 0; y < 8; ++y) pix->current[y * 8 + x] = static_cast<uint16_t>(Hsv(x * 3, 16, 16));
  }
  pix->SetFocus(1, 1);
  pix->hueOffset = 7;
  pix->satOffset = 7;
  pix->valOffset = 7;
  pix->random.Seed(11);
  pix->random.Next();
  pix->Expand(0, 0);
  const uint32_t lastOfRow0 = pix->random.last;
  const uint16_t* c = pix->current;
  const Neighbourhood first{c[8], c[9], c[10], c[16], c[17], c[18], c[24], c[25], c[26]};
  const BlockPairs expected = ExpandBlock(first, lastOfRow0, 7, 7, 7, pix->noiseTable);
  pix->Expand(1, 1);
  uint32_t got;
  std::memcpy(&got, &pix->next[2 * 8], 4);
  EXPECT_EQ(got, expected.top);
}

}  // namespace

namespace {

// The parent rule as stated, one candidate after another, for checking the block function's
// single-comparison form against over many random neighbourhoods.
uint32_t SequentialParent(uint32_t c, uint32_t a, uint32_t d, uint32_t b) {
  auto dist = [&](uint32_t x) { return x > c ? x - c : c - x; };
  uint32_t p = dist(a) < dist(d) ? a : d;
  if (dist(b) <= dist(p)) p = b;
  return p;
}

uint32_t SequentialPixel(uint32_t c, uint32_t a, uint32_t d, uint32_t b, int hn, int sn, int vn) {
  const int hue = static_cast<int>(SequentialParent(c, a, d, b) >> 10);
  const int sat = static_cast<int>(SequentialParent(c & 0x3E0, a & 0x3E0, d & 0x3E0, b & 0x3E0) >> 5);
  const int val = static_cast<int>(SequentialParent(c & 31, a & 31, d & 31, b & 31));
  const int h = ((hue + hn) % 32 + 32) % 32;
  const int s = std::min(31, std::max(0, sat + sn));
  const int v = std::min(31, std::max(0, val + vn));
  return static_cast<uint32_t>(h * 1024 + s * 32 + v);
}

TEST(Expand, BlockFollowsTheParentRuleOverRandomNeighbourhoods) {
  const NoiseTable noise;
  RandomSource random;
  random.Seed(314159);
  for (int trial = 0; trial < 200000; ++trial) {
    uint32_t p[9];
    // Narrow value ranges now and then, so that ties are common.
    const uint32_t mask = trial % 3 == 0 ? 0x0C63 : 0x7FFF;
    const uint32_t base = random.Next() & 0x7FFF;
    for (uint32_t& x : p) x = (base & ~mask) | (random.Next() & mask);
    const uint32_t w = random.Next();
    const uint32_t offsets = random.Next();
    const uint32_t ho = offsets & 15, so = offsets >> 4 & 15, vo = offsets >> 8 & 15;
    const Neighbourhood n{p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8]};
    const BlockPairs got = ExpandBlock(n, w, ho, so, vo, noise);
    const int32_t* hr = noise[(ho + (p[4] >> 6)) & 15];
    const int32_t* sr = noise[(so + (p[4] >> 1)) & 15];
    const int32_t* vr = noise[(vo + (p[4] >> 11)) & 15];
    const uint32_t c = p[4];
    const uint32_t tl = SequentialPixel(c, p[3], p[0], p[1], hr[w & 15], sr[w >> 10 & 15], vr[w >> 20 & 15]);
    const uint32_t tr = SequentialPixel(c, p[1], p[2], p[5], hr[w >> 3 & 15], sr[w >> 13 & 15], vr[w >> 23 & 15]);
    const uint32_t bl = SequentialPixel(c, p[7], p[6], p[3], hr[w >> 5 & 15], sr[w >> 15 & 15], vr[w >> 25 & 15]);
    const uint32_t br = SequentialPixel(c, p[5], p[8], p[7], hr[w >> 8 & 15], sr[w >> 18 & 15], vr[w >> 28]);
    ASSERT_EQ(got.top, tl | tr << 16) << "trial " << trial;
    ASSERT_EQ(got.bottom, bl | br << 16) << "trial " << trial;
  }
}

}  // namespace
