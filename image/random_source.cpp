/*
 * Seeds the lagged-Fibonacci generator and supplies the noise offsets. Seed chains Park-Miller
 * steps through `state` to fill the table that Next then works on; NoiseTable copies its values
 * from a constant array.
 */
#include "image/random_source.h"

#include <cstring>

uint32_t ParkMillerStep(uint32_t x) {
  // 2^31 - 1 = 48271 * 44488 + 3399, which lets the remainder be found in 32 bits. For x = 44488,
  // q = 1 and r = 0 give -3399, corrected to 2147480248.
  const uint32_t q = x / 44488;
  const uint32_t r = x % 44488;
  // Both products stay below 2^31 for any 32-bit x, so the signed difference cannot overflow.
  int32_t y = static_cast<int32_t>(48271 * r) - static_cast<int32_t>(3399 * q);
  if (y <= 0) y += 2147483647;  // "<=": a zero result becomes 2^31 - 1
  return static_cast<uint32_t>(y);
}

void RandomSource::Seed(uint32_t seed) {
  state = seed;
  // Entry 0 is filled though no step reads it: its two Park-Miller steps shift the values of all
  // later entries.
  for (int i = 0; i <= 55; ++i) {
    const uint32_t a = state = ParkMillerStep(state);
    const uint32_t b = state = ParkMillerStep(state);
    // One step yields at most 2^31 - 1; adding two lets the entry reach bit 31 without overflow.
    table[i] = a + b;
  }
  j = 24;
  k = 55;
}

namespace {

// Columns c and 15 - c cancel: level 3 gives -2 for field 0 and 2 for field 15. From level 8 up no
// column is 0, so each draw changes the value.
const int32_t kOffsets[16][16] = {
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

}  // namespace

NoiseTable::NoiseTable() { std::memcpy(offset, kOffsets, sizeof offset); }
