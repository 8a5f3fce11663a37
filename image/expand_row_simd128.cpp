// The vectorised row expansion on WebAssembly SIMD. The layout and the steps are those of
// expand_row_avx2.cpp, whose comments say why each is done so; an AVX2 register's two
// 128-bit lanes each work on four source pixels, and a WebAssembly vector is one such lane.
// Where AVX2 picks bytes by the top bit of a mask (blendv), the masks here are whole bytes
// (bitselect); where it multiplies bytes into words (maddubs), saturation and value are
// shifted into place, both being 0..31 by then. The noise offsets are looked up otherwise
// (CornerOffsets says how): WebAssembly has a 16-byte table lookup but no fast selection.
#include "image/expand_row_simd128.h"

#include <wasm_simd128.h>

#include <cstring>

namespace {

// ---- Noise offsets ----

// Every level's row of offsets is antisymmetric (column 15 - c is column c negated), so its
// upper half, columns 8 to 15, holds all of it: row L's half is upper[L], level L at byte
// offset 8 L. The table the vector path takes is the standard one, so these are made once.
struct alignas(16) NoiseHalves {
  int8_t upper[16][8];
};

const NoiseTable& StandardNoise() {
  static const NoiseTable table;
  return table;
}

bool IsStandardNoise(const NoiseTable& noise) {
  return std::memcmp(noise.offset, StandardNoise().offset, sizeof noise.offset) == 0;
}

const NoiseHalves& StandardHalves() {
  static const NoiseHalves halves = [] {
    NoiseHalves h;
    const NoiseTable& noise = StandardNoise();
    for (int level = 0; level < 16; ++level) {
      for (int c = 0; c < 8; ++c) h.upper[level][c] = static_cast<int8_t>(noise.offset[level][8 + c]);
    }
    return h;
  }();
  return halves;
}

// The offsets of one channel for the four corners of four blocks, as bytes TL, TR, BL, BR of
// each pixel's lane; `rowAt` holds each block's level as the byte offset of its half row.
// Two blocks' half rows make one 16-byte table for a swizzle by the folded columns: four
// blocks take two swizzles, where a table of levels by column would take eight and a tree
// of selections after them (that form took half of the whole expansion's time).
inline v128_t CornerOffsets(const NoiseHalves& halves, v128_t rowAt, v128_t bits) {
  const v128_t byte1 = wasm_i32x4_splat(0x0000FF00);
  const v128_t byte3 = wasm_i32x4_splat(static_cast<int32_t>(0xFF000000u));
  const v128_t c01 = wasm_v128_bitselect(wasm_i32x4_shl(bits, 5), bits, byte1);
  const v128_t c23 = wasm_v128_bitselect(wasm_i32x4_shl(bits, 16), wasm_i32x4_shl(bits, 11), byte3);
  const v128_t column =
      wasm_v128_and(wasm_i16x8_shuffle(c01, c23, 0, 9, 2, 11, 4, 13, 6, 15), wasm_i8x16_splat(15));
  // A column below 8 reads column 15 - c (its bits flipped), negated at the end; the odd
  // blocks read the upper half of their table.
  const v128_t negative = wasm_i8x16_gt(wasm_i8x16_splat(8), column);
  const v128_t index =
      wasm_v128_or(wasm_v128_and(wasm_v128_xor(column, negative), wasm_i8x16_splat(7)),
                   wasm_i64x2_splat(0x0808080800000000ll));
  const int8_t* const at = halves.upper[0];
  const v128_t table01 =
      wasm_v128_load64_lane(at + wasm_i32x4_extract_lane(rowAt, 1),
                            wasm_v128_load64_zero(at + wasm_i32x4_extract_lane(rowAt, 0)), 1);
  const v128_t table23 =
      wasm_v128_load64_lane(at + wasm_i32x4_extract_lane(rowAt, 3),
                            wasm_v128_load64_zero(at + wasm_i32x4_extract_lane(rowAt, 2)), 1);
  const v128_t magnitude = wasm_i64x2_shuffle(wasm_i8x16_swizzle(table01, index),
                                              wasm_i8x16_swizzle(table23, index), 0, 3);
  // (m ^ -1) - (-1) = -m.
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
  return wasm_v128_or(wasm_v128_and(x, wasm_i16x8_splat(0x001F)),
                      wasm_v128_and(wasm_i16x8_shl(x, 3), wasm_i16x8_splat(0x1F00)));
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
  // The level offsets, each moved to where a level is a half row's byte offset (8 L).
  v128_t hueOffset, satOffset, valOffset;
  const NoiseHalves* noise;
};

inline void FourNoises(const RowInputs& in, uint32_t i, const uint32_t* words, v128_t* noise) {
  const v128_t c = Widen(in.middle + i + 1);
  const v128_t w = wasm_v128_load(words);
  // Each level, (field + offset) & 15, as 8 times itself: the centre's field is shifted to
  // bits 3-6 instead of 0-3; the bits below it cannot carry into the sum there.
  const v128_t levels = wasm_i32x4_splat(0x78);
  const v128_t hueRow = wasm_v128_and(wasm_i32x4_add(wasm_u32x4_shr(c, 3), in.hueOffset), levels);
  const v128_t satRow = wasm_v128_and(wasm_i32x4_add(wasm_i32x4_shl(c, 2), in.satOffset), levels);
  const v128_t valRow = wasm_v128_and(wasm_i32x4_add(wasm_u32x4_shr(c, 8), in.valOffset), levels);
  noise[0] = CornerOffsets(*in.noise, hueRow, w);
  noise[1] = CornerOffsets(*in.noise, satRow, wasm_u32x4_shr(w, 10));
  noise[2] = CornerOffsets(*in.noise, valRow, wasm_u32x4_shr(w, 20));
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
                     wasm_i32x4_splat(static_cast<int32_t>((job.hueOffset & 15) << 3)),
                     wasm_i32x4_splat(static_cast<int32_t>((job.satOffset & 15) << 3)),
                     wasm_i32x4_splat(static_cast<int32_t>((job.valOffset & 15) << 3)),
                     &StandardHalves()};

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
