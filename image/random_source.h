#pragma once
// The synthesis's one source of chance: an additive lagged-Fibonacci generator (lags 24 and
// 55) whose table is filled from the Park-Miller minimal standard generator (multiplier
// 48271), and the fixed table of small noise offsets that the expansion draws from.

#include <cstdint>

// One lagged-Fibonacci step on a 56-entry table (entry 0 unused): table[k] += table[j], both
// indices move down, and the one that reaches 0 goes back to 55. Shared by Next() and by the
// expansion, which keeps j and k in registers for a whole row.
inline uint32_t LaggedFibonacciStep(uint32_t* table, int& j, int& k) {
  const uint32_t word = table[k] + table[j];
  table[k] = word;
  --j;
  --k;
  if (j == 0) {
    j = 55;
  } else if (k == 0) {
    k = 55;
  }
  return word;
}

class RandomSource {
 public:
  RandomSource() { Seed(1); }

  // Refills the whole table from `seed`; j and k start again at 24 and 55. `last` is kept.
  void Seed(uint32_t seed);
  // One step; the new word is also `last`.
  uint32_t Next() {
    last = LaggedFibonacciStep(table, j, k);
    return last;
  }

  uint32_t state = 0;   // Park-Miller state, used while seeding
  uint32_t table[56]{};
  int j = 24;
  int k = 55;
  uint32_t last = 0;
};

// The Park-Miller step by Schrage's method, on a state read as unsigned: 48271 x mod
// (2^31 - 1), where a result of 0 becomes 2^31 - 1.
uint32_t ParkMillerStep(uint32_t x);

// Offsets by noise level (row, 0 none .. 15 strongest) and 4-bit random field (column).
// Every row is antisymmetric, so each level moves values up as often as down.
struct NoiseTable {
  NoiseTable();
  const int32_t* operator[](uint32_t level) const { return offset[level]; }
  int32_t offset[16][16];
};
