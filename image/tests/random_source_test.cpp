/*
 * Checks a seeded additive random generator and a 16 by 16 table of small signed values. Seeding
 * runs ParkMillerStep twice for each of the entries 0 to 55. Next then adds the entries at k and
 * j, stores the sum in entry k and in `last`, and moves both indices down by one. Because each
 * step overwrites an entry, an expected sum has to be computed before Next is called, and two
 * generators can be compared only after equal numbers of steps.
 */
#include "image/random_source.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>

namespace {

// Park-Miller by the plain 64-bit product, to check the 32-bit decomposition against.
uint32_t ReferenceStep(uint32_t x) {
  // The factor is below 2^16 and x below 2^32, so the product stays under 2^48 and cannot
  // overflow.
  const uint64_t y = (48271ull * x) % 2147483647ull;
  // A multiple of the modulus would give 0, and the modulus itself is returned instead. Inputs 0,
  // 2147483647 and 4294967294 all take this path.
  return y == 0 ? 2147483647u : static_cast<uint32_t>(y);
}

TEST(ParkMiller, DecompositionMatchesTheWideProductOverTheWholeRange) {
  // 44488 is the largest x whose product with 48271 stays below the modulus (2147480248), so its
  // neighbours test both sides of the first reduction. The other values surround the modulus, its
  // double and the ends of the range.
  const uint32_t edges[] = {0, 1, 2, 44487, 44488, 44489, 2147483646u, 2147483647u, 2147483648u,
                            3000000000u, 4294967294u, 4294967295u};
  for (uint32_t x : edges) EXPECT_EQ(ParkMillerStep(x), ReferenceStep(x)) << x;
  uint32_t x = 12345;
  for (int i = 0; i < 100000; ++i) {
    // x itself stays at or below 2^31 - 1, so probing with it directly would miss the upper half
    // of the inputs.
    const uint32_t probe = x * 2654435761u;  // spread over all 32 bits, beyond 2^31 too
    ASSERT_EQ(ParkMillerStep(probe), ReferenceStep(probe)) << probe;
    x = ReferenceStep(x);
  }
  EXPECT_EQ(ParkMillerStep(1), 48271u);
  EXPECT_EQ(ParkMillerStep(48271), 182605794u);  // 48271^2 mod (2^31 - 1)
}

TEST(RandomSource, SeedFillsEachEntryWithTwoConsecutiveResults) {
  RandomSource random;
  random.last = 99;
  random.Seed(1);
  EXPECT_EQ(random.table[0], 48271u + 182605794u);
  uint32_t x = 1;
  for (int i = 0; i <= 55; ++i) {
    // x carries on from one result to the next, so the 56 entries use 112 consecutive steps. Both
    // terms are at most 2^31 - 1, so their sum fits in 32 bits.
    const uint32_t a = x = ReferenceStep(x);
    const uint32_t b = x = ReferenceStep(x);
    EXPECT_EQ(random.table[i], a + b) << "entry " << i;
  }
  EXPECT_EQ(random.j, 24);
  EXPECT_EQ(random.k, 55);
  EXPECT_EQ(random.last, 99u) << "seeding leaves the last output alone";

  // This must be read before Next, which overwrites entry 55 with the sum.
  const uint32_t expected = random.table[55] + random.table[24];
  EXPECT_EQ(random.Next(), expected);
  EXPECT_EQ(random.last, expected);
  EXPECT_EQ(random.table[55], expected);

  // Construction seeds with 1: entries worked out apart from the program (Python's exact
  // integers), and the first step from them.
  RandomSource constructed;
  EXPECT_EQ(constructed.last, 0u);
  EXPECT_EQ(constructed.j, 24);
  EXPECT_EQ(constructed.k, 55);
  const std::pair<int, uint32_t> entries[] = {
      {0, 182654065u}, {1, 3206115523u}, {24, 2156019321u}, {54, 2040199453u}, {55, 493480750u}};
  for (auto [i, value] : entries) EXPECT_EQ(constructed.table[i], value) << "entry " << i;
  // Entries 55 and 24 give 493480750 + 2156019321 = 2649500071, which needs no wrapping.
  EXPECT_EQ(constructed.Next(), 2649500071u);
}

TEST(RandomSource, EdgeSeeds) {
  // Both seeds step to 2147483647, which steps to itself, so every entry is twice that value:
  // 4294967294.
  for (uint32_t seed : {0u, 2147483647u}) {
    RandomSource random;
    random.Seed(seed);
    for (int i = 0; i <= 55; ++i) ASSERT_EQ(random.table[i], 4294967294u) << seed << " " << i;
    EXPECT_EQ(random.Next(), 4294967294u * 2) << "steps normally from that table";
  }
  RandomSource one;
  one.Seed(1);
  // Both seeds leave remainder 1 when divided by 2147483647, so from the first step on they follow
  // seed 1.
  for (uint32_t seed : {2147483648u, 4294967295u}) {
    RandomSource random;
    random.Seed(seed);
    EXPECT_EQ(std::memcmp(random.table, one.table, sizeof one.table), 0) << seed;
  }
}

TEST(RandomSource, IndicesWrapOneAtATimeAndRepeatEvery55Steps) {
  RandomSource random;
  random.Seed(7);
  // From j = 24 and k = 55, 23 steps lead to 1 and 32. The next step takes j to 55, not 0, which
  // keeps entry 0 out of use.
  for (int step = 1; step <= 23; ++step) random.Next();
  EXPECT_EQ(random.j, 1);
  EXPECT_EQ(random.k, 32);
  random.Next();
  EXPECT_EQ(random.j, 55);
  EXPECT_EQ(random.k, 31);
  for (int step = 25; step <= 54; ++step) random.Next();
  EXPECT_EQ(random.k, 1);
  random.Next();
  EXPECT_EQ(random.j, 24);
  EXPECT_EQ(random.k, 55);
  for (int step = 0; step < 1000; ++step) {
    random.Next();
    // Before j wraps the difference is 55 - 24 = 31. After it wraps it is 31 - 55 = -24, and
    // adding 55 gives 31 again.
    ASSERT_EQ((random.k - random.j + 55) % 55, 31) << "lag kept at step " << step;
  }
}

TEST(RandomSource, EntryZeroIsNeverRead) {
  RandomSource a, b;
  a.Seed(42);
  b.Seed(42);
  b.table[0] = 0xDEADBEEF;
  // 500 steps take both indices round the table about nine times, so a read of entry 0 would show
  // up as a difference.
  for (int i = 0; i < 500; ++i) ASSERT_EQ(a.Next(), b.Next()) << i;
  EXPECT_EQ(b.table[0], 0xDEADBEEFu);
}

TEST(NoiseTable, EveryRowIsAntisymmetricAndSumsToZero) {
  const NoiseTable noise;
  for (uint32_t level = 0; level < 16; ++level) {
    int sum = 0;
    for (uint32_t c = 0; c < 16; ++c) {
      // Columns c and 15 - c cancel in pairs, which is also why the row sum below comes to 0.
      EXPECT_EQ(noise[level][15 - c], -noise[level][c]) << "level " << level << " column " << c;
      sum += noise[level][c];
    }
    EXPECT_EQ(sum, 0) << "level " << level;
  }
}

TEST(NoiseTable, EveryRowByValue) {
  const NoiseTable noise;
  // As printed for the synthesis, but for level 5, whose printed row is not antisymmetric
  // (it sums to -1 and would darken and desaturate over the cycles): there column 13 is 2,
  // the mirror of column 2.
  const int32_t rows[16][16] = {
      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {-1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
      {-1, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1},
      {-2, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 2},
      {-2, -2, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 2, 2},
      {-2, -2, -2, -1, -1, 0, 0, 0, 0, 0, 0, 1, 1, 2, 2, 2},
      {-3, -2, -2, -1, -1, -1, 0, 0, 0, 0, 1, 1, 1, 2, 2, 3},
      {-3, -3, -2, -2, -1, -1, -1, 0, 0, 1, 1, 1, 2, 2, 3, 3},
      {-4, -3, -3, -2, -1, -1, -1, -1, 1, 1, 1, 1, 2, 3, 3, 4},
      {-4, -4, -3, -2, -2, -1, -1, -1, 1, 1, 1, 2, 2, 3, 4, 4},
      {-5, -4, -3, -2, -2, -2, -1, -1, 1, 1, 2, 2, 2, 3, 4, 5},
      {-5, -4, -3, -3, -2, -2, -1, -1, 1, 1, 2, 2, 3, 3, 4, 5},
      {-6, -4, -3, -3, -2, -2, -1, -1, 1, 1, 2, 2, 3, 3, 4, 6},
      {-6, -5, -4, -3, -2, -2, -1, -1, 1, 1, 2, 2, 3, 4, 5, 6},
      {-7, -5, -4, -3, -2, -2, -1, -1, 1, 1, 2, 2, 3, 4, 5, 7},
      {-7, -6, -5, -4, -3, -2, -2, -1, 1, 2, 2, 3, 4, 5, 6, 7},
  };
  for (uint32_t level = 0; level < 16; ++level) {
    for (uint32_t c = 0; c < 16; ++c) {
      EXPECT_EQ(noise[level][c], rows[level][c]) << "level " << level << " column " << c;
    }
  }
  // From level 8 on every lookup moves a value; below, the middle columns hold zeros.
  for (uint32_t level = 0; level < 16; ++level) {
    int zeros = 0;
    // Each comparison adds 0 or 1. Level 7 has two zeros, in columns 7 and 8, while level 0 has
    // sixteen.
    for (uint32_t c = 0; c < 16; ++c) zeros += noise[level][c] == 0;
    if (level >= 8) {
      EXPECT_EQ(zeros, 0) << level;
    } else {
      EXPECT_GT(zeros, 0) << level;
    }
  }
}

}  // namespace
