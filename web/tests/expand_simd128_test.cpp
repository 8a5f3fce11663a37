// The WebAssembly SIMD row expansion against the plain one, run under Node: random rows of
// every length from 1 to 700 source pixels at random level offsets and generator states,
// rows with a pixel outside the HSV format and generator indices out of step (both taken
// by the plain route). Everything must match bit for bit: the rows, the generator's table,
// its indices and `last`. Whole pictures are checked by the browser tests' hashes.
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "image/expand_row.h"
#include "image/expand_row_simd128.h"

namespace {

int failures = 0;

void Expect(bool ok, const char* what, uint32_t count, int trial) {
  if (ok) return;
  if (++failures <= 10) std::printf("FAIL %s (count %u, trial %d)\n", what, count, trial);
}

bool SameGenerator(const RandomSource& a, const RandomSource& b) {
  return a.j == b.j && a.k == b.k && a.last == b.last &&
         std::memcmp(a.table, b.table, sizeof a.table) == 0;
}

void CompareRow(std::mt19937& rng, uint32_t count, int trial, bool highBit, bool outOfStep) {
  static const NoiseTable noise;
  std::vector<uint16_t> rows[3];
  for (auto& row : rows) {
    row.resize(count + 2);
    for (auto& p : row) p = static_cast<uint16_t>(rng() & 0x7FFF);
  }
  if (highBit) rows[rng() % 3][rng() % (count + 2)] |= 0x8000;
  std::vector<uint16_t> plainTop(2 * count), plainBottom(2 * count);
  std::vector<uint16_t> simdTop(2 * count), simdBottom(2 * count);
  RandomSource plainRandom;
  plainRandom.Seed(rng());
  for (uint32_t i = rng() % 200; i > 0; --i) plainRandom.Next();
  if (outOfStep) plainRandom.j = plainRandom.j % 55 + 1;
  RandomSource simdRandom = plainRandom;
  ExpandRowJob job;
  job.above = rows[0].data();
  job.middle = rows[1].data();
  job.below = rows[2].data();
  job.count = count;
  job.hueOffset = rng() % 64;
  job.satOffset = rng() % 64;
  job.valOffset = rng() % 64;
  job.noise = &noise;
  job.top = plainTop.data();
  job.bottom = plainBottom.data();
  ExpandRowPlain(job, plainRandom);
  job.top = simdTop.data();
  job.bottom = simdBottom.data();
  ExpandRowSimd128(job, simdRandom);
  Expect(plainTop == simdTop && plainBottom == simdBottom, "rows", count, trial);
  Expect(SameGenerator(plainRandom, simdRandom), "generator", count, trial);
}

}  // namespace

int main() {
  std::mt19937 rng(20270102);
  int trial = 0;
  for (uint32_t count = 1; count <= 700; ++count) {
    CompareRow(rng, count, trial++, false, false);
  }
  for (int i = 0; i < 300; ++i) CompareRow(rng, 8 + rng() % 700, trial++, false, false);
  for (int i = 0; i < 50; ++i) CompareRow(rng, 8 + rng() % 300, trial++, true, false);
  for (int i = 0; i < 50; ++i) CompareRow(rng, 8 + rng() % 300, trial++, false, true);
  std::printf("%s: %d failures\n", failures == 0 ? "PASS" : "FAIL", failures);
  return failures == 0 ? 0 : 1;
}
