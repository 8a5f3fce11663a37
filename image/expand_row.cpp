#include "image/expand_row.h"

#include <bit>
#include <cstring>

// A pair word goes to memory as one 32-bit store with its low half at the even column.
static_assert(std::endian::native == std::endian::little, "pair stores assume little-endian");

void ExpandRowPlain(const ExpandRowJob& job, RandomSource& random) {
  // Everything the loop reads is copied into locals: the pair stores go through memcpy,
  // which may alias anything, and would otherwise force the job and the generator's
  // indices to be reloaded at every pixel.
  const uint16_t* const above = job.above;
  const uint16_t* const middle = job.middle;
  const uint16_t* const below = job.below;
  uint16_t* const top = job.top;
  uint16_t* const bottom = job.bottom;
  const uint32_t count = job.count;
  const uint32_t hueOffset = job.hueOffset, satOffset = job.satOffset, valOffset = job.valOffset;
  const NoiseTable& noise = *job.noise;
  uint32_t* const table = random.table;
  int j = random.j;
  int k = random.k;
  uint32_t w = random.last;
  // The neighbourhood slides one column per pixel: only the right column is read.
  Neighbourhood n{above[0], above[1], 0, middle[0], middle[1], 0, below[0], below[1], 0};
  for (uint32_t i = 0; i < count; ++i) {
    n.n2 = above[i + 2];
    n.n5 = middle[i + 2];
    n.n8 = below[i + 2];
    if (i > 0) w = LaggedFibonacciStep(table, j, k);
    const BlockPairs block = ExpandBlock(n, w, hueOffset, satOffset, valOffset, noise);
    std::memcpy(top + 2 * i, &block.top, sizeof block.top);
    std::memcpy(bottom + 2 * i, &block.bottom, sizeof block.bottom);
    n.n0 = n.n1; n.n1 = n.n2;
    n.n3 = n.c;  n.c = n.n5;
    n.n6 = n.n7; n.n7 = n.n8;
  }
  random.j = j;
  random.k = k;
  random.last = w;
}

// ChosenExpandRow() is in expand_dispatch.cpp, beside the vector form.
