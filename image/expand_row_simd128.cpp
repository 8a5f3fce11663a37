// The vectorised row expansion on WebAssembly SIMD. The layout and the steps are those of
// expand_row_avx2.cpp, whose comments say why each is done so; an AVX2 register's two
// 128-bit lanes each work on four source pixels, and a WebAssembly vector is one such lane.
// Where AVX2 picks bytes by the top bit of a mask (blendv), the masks here are whole bytes
// (bitselect); where it multiplies bytes into words (maddubs), saturation and value are
// shifted into place, both being 0..31 by then.
#include "image/expand_row_simd128.h"

#include <wasm_simd128.h>

#include <cstring>

namespace {

// ---- Noise offsets ----

// Row c: column 8 + c of all sixteen levels (level L at byte L).
struct NoiseRows {
  v128_t row[8];
};

const NoiseTable& StandardNoise() {
  static const NoiseTable table;
  return table;
}

bool IsStandardNoise(const NoiseTable& noise) {
  return std::memcmp(noise.offset, StandardNoise().offset, sizeof noise.offset) == 0;
}

NoiseRows MakeNoiseRows(const NoiseTable& noise) {
  NoiseRows rows;
  for (int c = 0; c < 8; ++c) {
    int8_t bytes[16];
    for (int level = 0; level < 16; ++level) {
      bytes[level] = static_cast<int8_t>(noise.offset[level][8 + c]);
    }
    rows.row[c] = wasm_v128_load(bytes);
  }
  return rows;
}

// Bit k of every byte spread over the whole byte, as a selection mask.
// (A comparison: WebAssembly's byte shifts have no single instruction on x86.)
inline v128_t BitMask(v128_t x, int k) {
  const v128_t bit = wasm_i8x16_splat(static_cast<int8_t>(1 << k));
  return wasm_i8x16_eq(wasm_v128_and(x, bit), bit);
}

// The offsets of one channel for the four corners of four blocks, as bytes TL, TR, BL, BR of
// each pixel's lane.
inline v128_t CornerOffsets(const NoiseRows& rows, v128_t level, v128_t bits) {
  const v128_t byte1 = wasm_i32x4_splat(0x0000FF00);
  const v128_t byte3 = wasm_i32x4_splat(static_cast<int32_t>(0xFF000000u));
  const v128_t c01 = wasm_v128_bitselect(wasm_i32x4_shl(bits, 5), bits, byte1);
  const v128_t c23 = wasm_v128_bitselect(wasm_i32x4_shl(bits, 16), wasm_i32x4_shl(bits, 11), byte3);
  const v128_t column =
      wasm_v128_and(wasm_i16x8_shuffle(c01, c23, 0, 9, 2, 11, 4, 13, 6, 15), wasm_i8x16_splat(15));
  const v128_t levels =
      wasm_i8x16_shuffle(level, level, 0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12);
  const v128_t negative = wasm_i8x16_gt(wasm_i8x16_splat(8), column);
  const v128_t half = wasm_v128_xor(column, negative);
  const v128_t bit0 = BitMask(half, 0);
  const v128_t bit1 = BitMask(half, 1);
  const v128_t bit2 = BitMask(half, 2);
  v128_t pick[8];
  for (int c = 0; c < 8; ++c) pick[c] = wasm_i8x16_swizzle(rows.row[c], levels);
  const v128_t p01 = wasm_v128_bitselect(pick[1], pick[0], bit0);
  const v128_t p23 = wasm_v128_bitselect(pick[3], pick[2], bit0);
  const v128_t p45 = wasm_v128_bitselect(pick[5], pick[4], bit0);
  const v128_t p67 = wasm_v128_bitselect(pick[7], pick[6], bit0);
  const v128_t magnitude = wasm_v128_bitselect(wasm_v128_bitselect(p67, p45, bit1),
                                               wasm_v128_bitselect(p23, p01, bit1), bit2);
  // Columns below 8 are the negatives: (m ^ -1) - (-1) = -m.
  return wasm_i8x16_sub(wasm_v128_xor(magnitude, negative), negative);
}

// ---- Random words ----

constexpr uint32_t kLong = 55;
constexpr uint32_t kShort = 24;
constexpr uint32_t kChunk = 256;

struct History {
  uint32_t word[kLong + kChunk + 4];
};

inline int Down(int index) { return index == 1 ? 55 : index - 1; }

bool IndicesInStep(const RandomSource& random) {
  if (random.j < 1 || random.j > 55 || random.k < 1 || random.k > 55) return false;
  return random.j == (random.k + 23) % 55 + 1;
}

void LoadHistory(const RandomSource& random, History& history) {
  int index = random.k;
  for (uint32_t i = 0; i < kLong; ++i) {
    history.word[i] = random.table[index];
    index = Down(index);
  }
}

void StoreHistory(const History& history, int k, RandomSource& random) {
  int index = k;
  for (uint32_t i = 0; i < kLong; ++i) {
    random.table[index] = history.word[i];
    index = Down(index);
  }
}

// Groups of four may overrun by up to three words; the history has room for them.
void Draw(History& history, uint32_t steps) {
  uint32_t* w = history.word;
  for (uint32_t t = 0; t < steps; t += 4) {
    const v128_t oldest = wasm_v128_load(w + t);
    const v128_t recent = wasm_v128_load(w + t + kLong - kShort);
    wasm_v128_store(w + t + kLong, wasm_i32x4_add(oldest, recent));
  }
}

void Slide(History& history, uint32_t steps) {
  std::memmove(history.word, history.word + steps, kLong * sizeof(uint32_t));
}

// ---- Blocks ----

// Four pixels, one per 32-bit lane.
inline v128_t Widen(const uint16_t* p) { return wasm_u32x4_load16x4(p); }

// Four pixels in the low half, for pairing.
inline v128_t Spread(const uint16_t* p) { return wasm_v128_load64_zero(p); }

// Left pixel in the low half of each lane, right pixel in the high half.
inline v128_t Pair(v128_t left, v128_t right) {
  return wasm_i16x8_shuffle(left, right, 0, 8, 1, 9, 2, 10, 3, 11);
}

// Saturation in the high byte, value in the low byte of each 16-bit half.
inline v128_t SatVal(v128_t x) {
  const v128_t highBytes = wasm_i16x8_splat(static_cast<int16_t>(0xFF00));
  const v128_t moved = wasm_v128_bitselect(wasm_i16x8_shl(x, 3), x, highBytes);
  return wasm_v128_and(moved, wasm_i16x8_splat(0x1F1F));
}

inline v128_t NearestWord(v128_t c, v128_t a, v128_t d, v128_t b) {
  const v128_t da = wasm_i16x8_abs(wasm_i16x8_sub(c, a));
  const v128_t dd = wasm_i16x8_abs(wasm_i16x8_sub(c, d));
  const v128_t db = wasm_i16x8_abs(wasm_i16x8_sub(c, b));
  const v128_t p = wasm_v128_bitselect(a, d, wasm_i16x8_gt(dd, da));
  const v128_t dp = wasm_i16x8_min(da, dd);
  return wasm_v128_bitselect(p, b, wasm_i16x8_gt(db, dp));
}

inline v128_t NearestByte(v128_t c, v128_t a, v128_t d, v128_t b) {
  const v128_t da = wasm_i8x16_abs(wasm_i8x16_sub(c, a));
  const v128_t dd = wasm_i8x16_abs(wasm_i8x16_sub(c, d));
  const v128_t db = wasm_i8x16_abs(wasm_i8x16_sub(c, b));
  const v128_t p = wasm_v128_bitselect(a, d, wasm_i8x16_gt(dd, da));
  const v128_t dp = wasm_i8x16_min(da, dd);
  return wasm_v128_bitselect(p, b, wasm_i8x16_gt(db, dp));
}

struct Candidates {
  v128_t a, d, b;
};

inline v128_t PairPixels(const Candidates& word, const Candidates& bytes, v128_t centre,
                         v128_t centreBytes, v128_t hueNoise, v128_t satValNoise) {
  const v128_t parent = NearestWord(centre, word.a, word.d, word.b);
  const v128_t hue =
      wasm_v128_and(wasm_i16x8_add(parent, hueNoise), wasm_i16x8_splat(0x7C00));
  v128_t satVal = NearestByte(centreBytes, bytes.a, bytes.d, bytes.b);
  satVal = wasm_i8x16_add_sat(satVal, satValNoise);
  satVal = wasm_i8x16_max(satVal, wasm_i8x16_splat(0));
  satVal = wasm_i8x16_min(satVal, wasm_i8x16_splat(31));
  // value + saturation * 32 in each 16-bit half
  const v128_t value = wasm_v128_and(satVal, wasm_i16x8_splat(0x00FF));
  const v128_t saturation = wasm_i16x8_shl(wasm_u16x8_shr(satVal, 8), 5);
  return wasm_v128_or(hue, wasm_v128_or(value, saturation));
}

struct RowInputs {
  const uint16_t* above;
  const uint16_t* middle;
  const uint16_t* below;
  uint16_t* top;
  uint16_t* bottom;
  v128_t hueOffset, satOffset, valOffset;
  NoiseRows noise;
};

inline void FourNoises(const RowInputs& in, uint32_t i, const uint32_t* words, v128_t* noise) {
  const v128_t c = Widen(in.middle + i + 1);
  const v128_t w = wasm_v128_load(words);
  const v128_t fifteen = wasm_i32x4_splat(15);
  const v128_t hueLevel =
      wasm_v128_and(wasm_i32x4_add(wasm_u32x4_shr(c, 6), in.hueOffset), fifteen);
  const v128_t satLevel =
      wasm_v128_and(wasm_i32x4_add(wasm_u32x4_shr(c, 1), in.satOffset), fifteen);
  const v128_t valLevel =
      wasm_v128_and(wasm_i32x4_add(wasm_u32x4_shr(c, 11), in.valOffset), fifteen);
  noise[0] = CornerOffsets(in.noise, hueLevel, w);
  noise[1] = CornerOffsets(in.noise, satLevel, wasm_u32x4_shr(w, 10));
  noise[2] = CornerOffsets(in.noise, valLevel, wasm_u32x4_shr(w, 20));
}

inline void FourBlocks(const RowInputs& in, uint32_t i, const v128_t* noise) {
  const v128_t a0 = Spread(in.above + i), a1 = Spread(in.above + i + 1),
               a2 = Spread(in.above + i + 2);
  const v128_t m0 = Spread(in.middle + i), m1 = Spread(in.middle + i + 1),
               m2 = Spread(in.middle + i + 2);
  const v128_t b0 = Spread(in.below + i), b1 = Spread(in.below + i + 1),
               b2 = Spread(in.below + i + 2);

  const Candidates topWord{Pair(m0, a1), Pair(a0, a2), Pair(a1, m2)};
  const Candidates bottomWord{Pair(b1, m2), Pair(b0, b2), Pair(m0, b1)};
  const Candidates topBytes{SatVal(topWord.a), SatVal(topWord.d), SatVal(topWord.b)};
  const Candidates bottomBytes{SatVal(bottomWord.a), SatVal(bottomWord.d),
                               SatVal(bottomWord.b)};
  const v128_t centre = Pair(m1, m1);
  const v128_t centreBytes = SatVal(centre);

  const v128_t hueNoise = noise[0];
  const v128_t satNoise = noise[1];
  const v128_t valNoise = noise[2];

  // Hue offsets into the high byte of each half (index 16 is a zero byte), then up two bits.
  const v128_t zero = wasm_i8x16_splat(0);
  const v128_t topHue = wasm_i16x8_shl(
      wasm_i8x16_shuffle(hueNoise, zero, 16, 0, 16, 1, 16, 4, 16, 5, 16, 8, 16, 9, 16, 12, 16, 13),
      2);
  const v128_t bottomHue = wasm_i16x8_shl(
      wasm_i8x16_shuffle(hueNoise, zero, 16, 2, 16, 3, 16, 6, 16, 7, 16, 10, 16, 11, 16, 14, 16,
                         15),
      2);
  const v128_t low = wasm_i8x16_shuffle(valNoise, satNoise, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5,
                                        21, 6, 22, 7, 23);
  const v128_t high = wasm_i8x16_shuffle(valNoise, satNoise, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28,
                                         13, 29, 14, 30, 15, 31);
  const v128_t topSatVal = wasm_i32x4_shuffle(low, high, 0, 2, 4, 6);
  const v128_t bottomSatVal = wasm_i32x4_shuffle(low, high, 1, 3, 5, 7);

  wasm_v128_store(in.top + 2 * i,
                  PairPixels(topWord, topBytes, centre, centreBytes, topHue, topSatVal));
  wasm_v128_store(in.bottom + 2 * i, PairPixels(bottomWord, bottomBytes, centre, centreBytes,
                                                bottomHue, bottomSatVal));
}

// Source pixels first .. first + n - 1 (8 <= n <= kChunk); a last group that would run past
// the end is moved back to end there.
void Span(const RowInputs& in, uint32_t first, uint32_t n, const uint32_t* words) {
  v128_t noise[3 * (kChunk / 4 + 1)];
  const uint32_t groups = (n + 3) / 4;
  for (uint32_t g = 0; g < groups; ++g) {
    const uint32_t q = g + 1 < groups || n % 4 == 0 ? 4 * g : n - 4;
    FourNoises(in, first + q, words + q, noise + 3 * g);
  }
  for (uint32_t g = 0; g < groups; ++g) {
    const uint32_t q = g + 1 < groups || n % 4 == 0 ? 4 * g : n - 4;
    FourBlocks(in, first + q, noise + 3 * g);
  }
}

bool AnyHighBit(const uint16_t* row, uint32_t count) {
  v128_t any = wasm_i16x8_splat(0);
  uint32_t x = 0;
  for (; x + 8 <= count; x += 8) any = wasm_v128_or(any, wasm_v128_load(row + x));
  if (x < count) any = wasm_v128_or(any, wasm_v128_load(row + count - 8));
  return wasm_i16x8_bitmask(any) != 0;
}

}  // namespace

void ExpandRowSimd128(const ExpandRowJob& job, RandomSource& random) {
  const uint32_t count = job.count;
  if (count < 8 || !IndicesInStep(random) || !IsStandardNoise(*job.noise) ||
      AnyHighBit(job.above, count + 2) || AnyHighBit(job.middle, count + 2) ||
      AnyHighBit(job.below, count + 2)) {
    ExpandRowPlain(job, random);
    return;
  }
  const RowInputs in{job.above,
                     job.middle,
                     job.below,
                     job.top,
                     job.bottom,
                     wasm_i32x4_splat(static_cast<int32_t>(job.hueOffset & 15)),
                     wasm_i32x4_splat(static_cast<int32_t>(job.satOffset & 15)),
                     wasm_i32x4_splat(static_cast<int32_t>(job.valOffset & 15)),
                     MakeNoiseRows(*job.noise)};

  History history;
  LoadHistory(random, history);
  uint32_t done = 0;
  uint32_t stepsTaken = 0;
  uint32_t lastWord = random.last;
  while (done < count) {
    uint32_t n = count - done;
    if (n > kChunk) n = count - done - kChunk >= 8 ? kChunk : n - 8;
    const uint32_t steps = done == 0 ? n - 1 : n;
    Draw(history, steps);
    uint32_t* words = history.word + kLong - (n - steps);
    const uint32_t kept = words[0];
    if (done == 0) words[0] = random.last;
    Span(in, done, n, words);
    lastWord = words[n - 1];
    words[0] = kept;
    Slide(history, steps);
    stepsTaken += steps;
    done += n;
  }
  const uint32_t k = (static_cast<uint32_t>(random.k) - 1 + kLong - stepsTaken % kLong) % kLong + 1;
  StoreHistory(history, static_cast<int>(k), random);
  random.k = static_cast<int>(k);
  random.j = static_cast<int>((k + 23) % 55 + 1);
  random.last = lastWord;
}
