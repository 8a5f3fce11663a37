#pragma once
// The two-times expansion, one window row at a time: every source pixel becomes a 2x2 block
// whose twelve channel values are each copied from the neighbour nearest to the centre in
// that channel, on that corner's side, and moved by a noise offset chosen by 4-bit fields of
// one random word. Hue wraps around; saturation and value are clamped to 0..31.
//
// The row function is plain C++ and is what every other row function must match bit for
// bit: a vectorised one (drawing a row's random words first, then consuming them) can be
// chosen by ChosenExpandRow() beside it, while ExpandRowPlain stays callable for checks.

#include <cstdint>

#include "image/random_source.h"

// One window row: three rows of `current`, each pointing at the column left of the window's
// first pixel, and the two rows of `next` it becomes.
struct ExpandRowJob {
  const uint16_t* above = nullptr;
  const uint16_t* middle = nullptr;
  const uint16_t* below = nullptr;
  uint16_t* top = nullptr;     // row 2r of next
  uint16_t* bottom = nullptr;  // row 2r + 1 of next
  uint32_t count = 0;          // source pixels in the row: width / 2
  uint32_t hueOffset = 0;
  uint32_t satOffset = 0;
  uint32_t valOffset = 0;
  const NoiseTable* noise = nullptr;
};

// Expands one row. The first block uses random.last as it stands; every later block steps the
// generator once first, so a row costs count - 1 steps whatever the strips are.
using ExpandRowFunction = void (*)(const ExpandRowJob& job, RandomSource& random);

void ExpandRowPlain(const ExpandRowJob& job, RandomSource& random);

// The row function Pix16::Expand uses on this machine.
ExpandRowFunction ChosenExpandRow();

// The 3x3 neighbourhood of a source pixel:  n0 n1 n2 / n3 c n5 / n6 n7 n8 (row above first).
struct Neighbourhood {
  uint32_t n0, n1, n2, n3, c, n5, n6, n7, n8;
};

// A block as two 32-bit words, the left (even-column) pixel in the low half.
struct BlockPairs {
  uint32_t top;     // TL | TR << 16
  uint32_t bottom;  // BL | BR << 16
};

namespace expand_detail {

// The block functions are forced inline: the row loop is only fast with all twelve choices
// and lookups in one body, without branches (the choices follow picture data, which no
// branch predictor can).

// Keys are at most 15 bits, so the signed difference is exact.
[[gnu::always_inline]] inline uint32_t Distance(uint32_t a, uint32_t b) {
  const int32_t d = static_cast<int32_t>(a) - static_cast<int32_t>(b);
  const int32_t sign = d >> 31;
  return static_cast<uint32_t>((d ^ sign) - sign);
}

// A candidate key as one comparable word: its distance to the centre's key in bits 17-31,
// its precedence on a tie in bits 15-16, the key itself in bits 0-14. The nearest candidate
// is then the smallest word, and the precedence settles ties as the rule wants: the other
// edge B before the diagonal D before the edge A.
[[gnu::always_inline]] inline uint32_t Ranked(uint32_t centre, uint32_t key) {
  return Distance(centre, key) << 17 | key;
}
constexpr uint32_t kTieA = 2u << 15;
constexpr uint32_t kTieD = 1u << 15;

[[gnu::always_inline]] inline uint32_t NearestKey(uint32_t a, uint32_t d, uint32_t b) {
  const uint32_t ad = (a | kTieA) < (d | kTieD) ? (a | kTieA) : (d | kTieD);
  return (b < ad ? b : ad) & 0x7FFF;
}

// One neighbour ranked in each channel: hue on the whole pixel word, saturation and value on
// their own fields.
struct RankedPixel {
  uint32_t hue, sat, val;
};

[[gnu::always_inline]] inline RankedPixel Rank(uint32_t centre, uint32_t x) {
  return {Ranked(centre, x), Ranked(centre & 0x3E0, x & 0x3E0), Ranked(centre & 31, x & 31)};
}

[[gnu::always_inline]] inline uint32_t Clamp31(int32_t x) {
  x = x < 0 ? 0 : x;
  return static_cast<uint32_t>(x > 31 ? 31 : x);
}

// One output pixel from the quadrant's candidates A, D, B and the three noise offsets.
[[gnu::always_inline]] inline uint32_t QuadrantPixel(const RankedPixel& a, const RankedPixel& d,
                                                     const RankedPixel& b, int32_t hueNoise,
                                                     int32_t satNoise, int32_t valNoise) {
  const int32_t hue = static_cast<int32_t>(NearestKey(a.hue, d.hue, b.hue) >> 10);
  const int32_t sat = static_cast<int32_t>(NearestKey(a.sat, d.sat, b.sat) >> 5);
  const int32_t val = static_cast<int32_t>(NearestKey(a.val, d.val, b.val));
  return (static_cast<uint32_t>(hue + hueNoise) & 31) << 10 | Clamp31(sat + satNoise) << 5 |
         Clamp31(val + valNoise);
}

}  // namespace expand_detail

// The block of one source pixel, with random word w and the three level offsets.
[[gnu::always_inline]] inline BlockPairs ExpandBlock(const Neighbourhood& n, uint32_t w,
                                                     uint32_t hueOffset, uint32_t satOffset,
                                                     uint32_t valOffset, const NoiseTable& noise) {
  using expand_detail::QuadrantPixel;
  using expand_detail::Rank;
  // Each channel's level comes from another channel of the centre: hue noise from the top
  // bits of saturation, saturation noise from value, value noise from hue.
  const int32_t* hue = noise[(hueOffset + (n.c >> 6)) & 15];
  const int32_t* sat = noise[(satOffset + (n.c >> 1)) & 15];
  const int32_t* val = noise[(valOffset + (n.c >> 11)) & 15];
  const auto r0 = Rank(n.c, n.n0), r1 = Rank(n.c, n.n1), r2 = Rank(n.c, n.n2);
  const auto r3 = Rank(n.c, n.n3), r5 = Rank(n.c, n.n5);
  const auto r6 = Rank(n.c, n.n6), r7 = Rank(n.c, n.n7), r8 = Rank(n.c, n.n8);
  // Candidates clockwise around the centre: edge A, diagonal D, the other edge B.
  const uint32_t tl =
      QuadrantPixel(r3, r0, r1, hue[w & 15], sat[(w >> 10) & 15], val[(w >> 20) & 15]);
  const uint32_t tr =
      QuadrantPixel(r1, r2, r5, hue[(w >> 3) & 15], sat[(w >> 13) & 15], val[(w >> 23) & 15]);
  const uint32_t bl =
      QuadrantPixel(r7, r6, r3, hue[(w >> 5) & 15], sat[(w >> 15) & 15], val[(w >> 25) & 15]);
  const uint32_t br =
      QuadrantPixel(r5, r8, r7, hue[(w >> 8) & 15], sat[(w >> 18) & 15], val[w >> 28]);
  return {tl | tr << 16, bl | br << 16};
}
