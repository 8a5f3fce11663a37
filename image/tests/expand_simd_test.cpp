// The vector row expansion against the plain one it must match bit for bit: pictures,
// generator state and `last`, for rows of every length class, foci, level offsets and strip
// divisions; the choice between the two paths; and the row conversion against the table.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "image/convert_row.h"
#include "image/expand_dispatch.h"
#include "image/pix16.h"

namespace {

uint32_t Hsv(uint32_t h, uint32_t s, uint32_t v) { return h * 1024 + s * 32 + v; }

bool SameGenerator(const RandomSource& a, const RandomSource& b) {
  return std::memcmp(a.table, b.table, sizeof a.table) == 0 && a.j == b.j && a.k == b.k &&
         a.last == b.last;
}

#define REQUIRE_AVX2() \
  if (!ProcessorHasAvx2()) GTEST_SKIP() << "this processor has no AVX2"

// Restores the path in use when a test that switches it ends.
class PathGuard {
 public:
  PathGuard() : saved_(ChosenRowPath()) {}
  ~PathGuard() { UseRowPath(saved_); }

 private:
  RowPath saved_;
};

struct Offsets {
  uint32_t hue, sat, val;
};

// Three source rows of count + 2 pixels and the two output rows of one window row.
struct RowFixture {
  explicit RowFixture(uint32_t count, uint32_t seed) : count(count) {
    RandomSource fill;
    fill.Seed(seed);
    source.resize(3 * (count + 2));
    for (uint16_t& p : source) p = fill.Next() & 0x7FFF;
  }
  ExpandRowJob Job(std::vector<uint16_t>& out, const NoiseTable& noise, const Offsets& offsets) {
    out.assign(4 * count, 0xBEEF);
    ExpandRowJob job;
    job.above = source.data();
    job.middle = source.data() + count + 2;
    job.below = source.data() + 2 * (count + 2);
    job.top = out.data();
    job.bottom = out.data() + 2 * count;
    job.count = count;
    job.hueOffset = offsets.hue;
    job.satOffset = offsets.sat;
    job.valOffset = offsets.val;
    job.noise = &noise;
    return job;
  }
  uint32_t count;
  std::vector<uint16_t> source;
};

// Runs one row through both functions from the same generator; expects the same output.
void ExpectRowsAlike(RowFixture& row, const RandomSource& start, const Offsets& offsets,
                     const NoiseTable& noise = NoiseTable()) {
  std::vector<uint16_t> plainOut, vectorOut;
  RandomSource plain = start, vector = start;
  ExpandRowPlain(row.Job(plainOut, noise, offsets), plain);
  ExpandRowAvx2(row.Job(vectorOut, noise, offsets), vector);
  ASSERT_EQ(plainOut.size(), vectorOut.size());
  for (size_t i = 0; i < plainOut.size(); ++i) {
    ASSERT_EQ(vectorOut[i], plainOut[i]) << "count " << row.count << ", output word " << i
                                         << ", offsets " << offsets.hue << " "
                                         << offsets.sat << " " << offsets.val;
  }
  EXPECT_TRUE(SameGenerator(plain, vector)) << "count " << row.count;
}

TEST(ExpandSimd, RowsOfEveryLengthMatchThePlainRow) {
  REQUIRE_AVX2();
  // Under 8 (plain inside), one vector, vector plus a tail, around the 256-pixel draw, long.
  const uint32_t counts[] = {2, 7, 8, 9, 15, 16, 17, 31, 100, 255, 256, 257, 263, 264, 265,
                             511, 513, 640, 1001};
  for (uint32_t count : counts) {
    RowFixture row(count, count * 7 + 1);
    // Generators at several points of their 55-step index cycle, some reseeded with `last`
    // left from elsewhere.
    for (uint32_t steps : {0u, 1u, 23u, 24u, 30u, 54u, 55u, 97u}) {
      RandomSource start;
      start.Seed(count + steps);
      for (uint32_t s = 0; s < steps; ++s) start.Next();
      if (steps % 2 == 0) start.last = 0x9E3779B9u * (steps + 1);
      ExpectRowsAlike(row, start, {steps % 16, count % 16, (steps + count) % 16});
    }
  }
}

TEST(ExpandSimd, EveryLevelOffsetMatchesThePlainRow) {
  REQUIRE_AVX2();
  RowFixture row(77, 3);
  RandomSource start;
  start.Seed(11);
  for (uint32_t h = 0; h < 16; ++h) {
    for (uint32_t s = 0; s < 16; s += 3) {
      for (uint32_t v = 0; v < 16; v += 5) ExpectRowsAlike(row, start, {h, s, v});
    }
  }
  // Offsets beyond 15 count modulo 16.
  ExpectRowsAlike(row, start, {0xFFFFFFF3u, 21, 4096 + 9});
}

// Rows the vector code hands to the plain one must still come out as the plain row.
TEST(ExpandSimd, RowsOutsideTheVectorCaseComeOutAsThePlainRow) {
  REQUIRE_AVX2();
  RandomSource start;
  start.Seed(5);
  {
    SCOPED_TRACE("a source pixel with bit 15 set");
    RowFixture row(40, 9);
    row.source[row.count + 2 + 17] |= 0x8000;
    ExpectRowsAlike(row, start, {1, 2, 3});
  }
  {
    SCOPED_TRACE("a noise table other than the standard one");
    RowFixture row(40, 10);
    NoiseTable strong;
    for (auto& level : strong.offset) {
      for (int32_t& n : level) n *= 40;
    }
    ExpectRowsAlike(row, start, {4, 5, 6}, strong);
  }
  {
    SCOPED_TRACE("generator indices out of their usual step");
    RowFixture row(40, 11);
    RandomSource odd = start;
    odd.j = 7;
    odd.k = 50;
    ExpectRowsAlike(row, odd, {7, 8, 9});
  }
}

// The worked example's neighbourhood at one column of a 40-pixel-wide picture, with the
// example's word drawn for that column: the block must be the example's block.
TEST(ExpandSimd, WorkedExampleAtSeveralColumns) {
  REQUIRE_AVX2();
  const uint32_t n[9] = {Hsv(20, 10, 5), Hsv(21, 12, 9), Hsv(22, 14, 13),
                         Hsv(19, 9, 4),  Hsv(21, 11, 8), Hsv(23, 16, 20),
                         Hsv(18, 8, 3),  Hsv(20, 30, 7), Hsv(24, 20, 31)};
  // Fields 7, 12, 7, 4 / 1, 6, 5, 4 / 13, 11, 10, 11 at bits 0, 3, 5, 8, 10, ..., 28.
  const uint32_t word = 0xB5D2C4E7u;
  ASSERT_EQ((word >> 8) & 15, 4u);
  ASSERT_EQ((word >> 15) & 15, 5u);
  ASSERT_EQ(word >> 28, 11u);
  const uint32_t count = 20;
  for (uint32_t column : {0u, 5u, 13u, 19u}) {
    std::vector<uint16_t> source(3 * (count + 2), 0);
    for (uint32_t y = 0; y < 3; ++y) {
      for (uint32_t x = 0; x < 3; ++x) source[y * (count + 2) + column + x] = n[y * 3 + x];
    }
    // Column 0 takes `last`; column c > 0 takes step c, the sum of the oldest word c - 1
    // places on (table[56 - c] from k = 55) and one 31 further on (here 0).
    RandomSource start;
    std::memset(start.table, 0, sizeof start.table);
    if (column == 0) {
      start.last = word;
    } else {
      start.table[56 - column] = word;
    }
    for (RowPath path : {RowPath::kPlain, RowPath::kAvx2}) {
      std::vector<uint16_t> out(4 * count, 0);
      ExpandRowJob job;
      const NoiseTable noise;
      job.above = source.data();
      job.middle = source.data() + count + 2;
      job.below = source.data() + 2 * (count + 2);
      job.top = out.data();
      job.bottom = out.data() + 2 * count;
      job.count = count;
      job.noise = &noise;
      RandomSource random = start;
      ExpandRowFor(path)(job, random);
      const char* name = RowPathName(path);
      EXPECT_EQ(out[2 * column], Hsv(21, 10, 12)) << name << " TL, column " << column;
      EXPECT_EQ(out[2 * column + 1], Hsv(22, 12, 11)) << name << " TR, column " << column;
      EXPECT_EQ(out[2 * count + 2 * column], Hsv(20, 9, 9)) << name << " BL, column " << column;
      EXPECT_EQ(out[2 * count + 2 * column + 1], Hsv(19, 16, 9))
          << name << " BR, column " << column;
    }
  }
}

// Whole pictures: several sizes, foci, level offsets and strip divisions, over a few cycles
// so that each cycle expands what the one before made.
struct PictureCase {
  uint32_t width, height;
  int32_t focusX, focusY;
  uint32_t strip;  // window rows per Expand call; 0 = a varying division
};

std::unique_ptr<Pix16> Picture(const PictureCase& c, int fill) {
  auto pix = std::make_unique<Pix16>();
  EXPECT_EQ(pix->SetSize(c.width, c.height), 1);
  pix->seed = c.width * 31 + c.height;
  pix->Fill(fill);
  pix->SetCyclePeriods(1, 2, 3);
  return pix;
}

void RunCycles(Pix16& pix, const PictureCase& c, uint32_t cycles) {
  const uint32_t rows = c.height / 2;
  for (uint32_t cycle = 0; cycle < cycles; ++cycle) {
    pix.SetFocus(c.focusX + static_cast<int32_t>(cycle), c.focusY - static_cast<int32_t>(cycle));
    pix.StepCycle();
    pix.Swap();
    uint32_t first = 0, turn = 0;
    while (first < rows) {
      const uint32_t n = c.strip != 0 ? c.strip : 1u << (turn++ % 4);
      pix.Expand(first, first + n - 1);
      pix.ConvertRows(2 * first, 2 * (first + n) - 1);
      first += n;
    }
  }
}

TEST(ExpandSimd, PicturesMatchThePlainPath) {
  REQUIRE_AVX2();
  PathGuard guard;
  const PictureCase cases[] = {
      {4, 4, 1, 1, 1},        {16, 8, 1, 1, 2},       {34, 12, 3, 2, 1},
      {48, 20, 7, 5, 0},      {66, 18, 16, 4, 4},     {130, 64, 40, 20, 8},
      {256, 96, 1, 47, 0},    {518, 40, 258, 10, 3},  {640, 480, 160, 120, 8},
      {1030, 36, 300, 9, 0},
  };
  for (const PictureCase& c : cases) {
    for (int fill : {Pix16::FILL_NOISE, Pix16::FILL_CENTRE}) {
      SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " focus " << c.focusX
                                      << "," << c.focusY << " strip " << c.strip << " fill "
                                      << fill);
      ASSERT_TRUE(UseRowPath(RowPath::kPlain));
      auto plain = Picture(c, fill);
      RunCycles(*plain, c, 4);
      ASSERT_TRUE(UseRowPath(RowPath::kAvx2));
      auto vector = Picture(c, fill);
      RunCycles(*vector, c, 4);
      const size_t pixels = size_t{c.width} * c.height;
      EXPECT_EQ(std::memcmp(plain->next, vector->next, pixels * 2), 0);
      EXPECT_EQ(std::memcmp(plain->current, vector->current, pixels * 2), 0);
      EXPECT_EQ(std::memcmp(plain->Display().pixels, vector->Display().pixels,
                            size_t{plain->Display().pitch} * c.height),
                0);
      EXPECT_TRUE(SameGenerator(plain->random, vector->random));
    }
  }
}

// Strips of any division give one picture on the vector path too.
TEST(ExpandSimd, StripDivisionDoesNotChangeTheVectorResult) {
  REQUIRE_AVX2();
  PathGuard guard;
  ASSERT_TRUE(UseRowPath(RowPath::kAvx2));
  const PictureCase whole{200, 100, 50, 25, 50}, single{200, 100, 50, 25, 1},
      varying{200, 100, 50, 25, 0};
  auto a = Picture(whole, Pix16::FILL_NOISE);
  auto b = Picture(single, Pix16::FILL_NOISE);
  auto c = Picture(varying, Pix16::FILL_NOISE);
  RunCycles(*a, whole, 3);
  RunCycles(*b, single, 3);
  RunCycles(*c, varying, 3);
  EXPECT_EQ(std::memcmp(a->next, b->next, 200 * 100 * 2), 0);
  EXPECT_EQ(std::memcmp(a->next, c->next, 200 * 100 * 2), 0);
  EXPECT_TRUE(SameGenerator(a->random, b->random));
  EXPECT_TRUE(SameGenerator(a->random, c->random));
}

TEST(ConvertRow, EveryEntryAndEveryTailLength) {
  auto table = std::make_unique<ColorTable>();
  table->Build();
  std::vector<uint16_t> all(ColorTable::kEntries), out(ColorTable::kEntries + 1, 0xAAAA);
  for (uint32_t i = 0; i < ColorTable::kEntries; ++i) all[i] = static_cast<uint16_t>(32767 - i);
  ConvertRow(all.data(), out.data(), ColorTable::kEntries, *table);
  for (uint32_t i = 0; i < ColorTable::kEntries; ++i) {
    ASSERT_EQ(out[i], table->entry[all[i]]) << "pixel " << i;
  }
  EXPECT_EQ(out[ColorTable::kEntries], 0xAAAA);
  // Lengths around the eight-pixel rounds: nothing written past the row.
  for (uint32_t count = 0; count <= 25; ++count) {
    std::vector<uint16_t> row(count + 1, 0xAAAA);
    ConvertRow(all.data() + 1000, row.data(), count, *table);
    for (uint32_t x = 0; x < count; ++x) ASSERT_EQ(row[x], table->entry[all[1000 + x]]) << count;
    EXPECT_EQ(row[count], 0xAAAA) << "count " << count;
  }
}

TEST(ExpandSimd, PathIsChosenFromProcessorAndEnvironment) {
  const RowPath expected =
      PlainPathRequested() || !ProcessorHasAvx2() ? RowPath::kPlain : RowPath::kAvx2;
  EXPECT_EQ(ChosenRowPath(), expected) << RowPathName(ChosenRowPath());
  EXPECT_EQ(ChosenExpandRow(), ExpandRowFor(expected));
  PathGuard guard;
  EXPECT_TRUE(UseRowPath(RowPath::kPlain));
  EXPECT_EQ(ChosenExpandRow(), &ExpandRowPlain);
  EXPECT_EQ(UseRowPath(RowPath::kAvx2), ProcessorHasAvx2());
}

TEST(ExpandSimd, PlainPathIsRequestedOnlyByOne) {
  const char* saved = std::getenv("ZOOMSCAPE_PLAIN_EXPAND");
  const std::string before = saved != nullptr ? saved : "";
  struct Case {
    const char* value;
    bool plain;
  };
  for (const Case& c : {Case{"1", true}, Case{"0", false}, Case{"", false}, Case{"yes", false},
                        Case{nullptr, false}}) {
    if (c.value != nullptr) {
      setenv("ZOOMSCAPE_PLAIN_EXPAND", c.value, 1);
    } else {
      unsetenv("ZOOMSCAPE_PLAIN_EXPAND");
    }
    EXPECT_EQ(PlainPathRequested(), c.plain) << (c.value != nullptr ? c.value : "(unset)");
  }
  if (saved != nullptr) {
    setenv("ZOOMSCAPE_PLAIN_EXPAND", before.c_str(), 1);
  } else {
    unsetenv("ZOOMSCAPE_PLAIN_EXPAND");
  }
}

}  // namespace
