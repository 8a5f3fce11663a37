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

inline uint32_t Distance(uint32_t a, uint32_t b) { return a > b ? a - b : b - a; }

// The candidate key nearest to the centre's: the diagonal D wins a tie with the edge A, and
// the other edge B wins any tie.
inline uint32_t Nearest(uint32_t c, uint32_t a, uint32_t d, uint32_t b) {
  const uint32_t p = Distance(c, a) < Distance(c, d) ? a : d;
  return Distance(c, b) <= Distance(c, p) ? b : p;
}

inline uint32_t Clamp31(int32_t x) { return x < 0 ? 0u : x > 31 ? 31u : static_cast<uint32_t>(x); }

// One output pixel from the centre and the quadrant's candidates A, D, B. Hue is chosen on
// the whole pixel word, saturation and value on their own fields.
inline uint32_t QuadrantPixel(uint32_t c, uint32_t a, uint32_t d, uint32_t b, int32_t hueNoise,
                              int32_t satNoise, int32_t valNoise) {
  const int32_t hue = static_cast<int32_t>(Nearest(c, a, d, b) >> 10);
  const int32_t sat = static_cast<int32_t>(Nearest(c & 0x3E0, a & 0x3E0, d & 0x3E0, b & 0x3E0) >> 5);
  const int32_t val = static_cast<int32_t>(Nearest(c & 31, a & 31, d & 31, b & 31));
  return (static_cast<uint32_t>(hue + hueNoise) & 31) << 10 | Clamp31(sat + satNoise) << 5 |
         Clamp31(val + valNoise);
}

}  // namespace expand_detail

// The block of one source pixel, with random word w and the three level offsets.
inline BlockPairs ExpandBlock(const Neighbourhood& n, uint32_t w, uint32_t hueOffset,
                              uint32_t satOffset, uint32_t valOffset, const NoiseTable& noise) {
  using expand_detail::QuadrantPixel;
  // Each channel's level comes from another channel of the centre: hue noise from the top
  // bits of saturation, saturation noise from value, value noise from hue.
  const int32_t* hue = noise[(hueOffset + (n.c >> 6)) & 15];
  const int32_t* sat = noise[(satOffset + (n.c >> 1)) & 15];
  const int32_t* val = noise[(valOffset + (n.c >> 11)) & 15];
  const uint32_t tl = QuadrantPixel(n.c, n.n3, n.n0, n.n1, hue[w & 15], sat[(w >> 10) & 15],
                                    val[(w >> 20) & 15]);
  const uint32_t tr = QuadrantPixel(n.c, n.n1, n.n2, n.n5, hue[(w >> 3) & 15],
                                    sat[(w >> 13) & 15], val[(w >> 23) & 15]);
  const uint32_t bl = QuadrantPixel(n.c, n.n7, n.n6, n.n3, hue[(w >> 5) & 15],
                                    sat[(w >> 15) & 15], val[(w >> 25) & 15]);
  const uint32_t br = QuadrantPixel(n.c, n.n5, n.n8, n.n7, hue[(w >> 8) & 15],
                                    sat[(w >> 18) & 15], val[w >> 28]);
  return {tl | tr << 16, bl | br << 16};
}
