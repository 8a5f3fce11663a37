// The vectorised row expansion. This file alone is compiled for AVX2;
// it must define nothing that other files could share (no inline function from a header is
// used here, everything of its own is in the anonymous namespace), or the linker could hand
// an AVX2 copy of it to the plain code on a processor without AVX2.
//
// Layout: one 32-bit lane per source pixel. Its block's top pair (TL | TR << 16) and bottom
// pair (BL | BR << 16) are each formed in one lane, so eight source pixels give eight pair
// words of the top row and eight of the bottom row, stored as they stand. The candidates are
// paired the same way (the left pixel's candidate low, the right pixel's high). Each 16-bit half
// of a lane works on one output pixel: hue chosen on the whole word with 16-bit operations,
// saturation and value side by side as two bytes (value low, saturation high) with 8-bit
// operations.
//
// Noise: the offsets of the four corners of one channel come from one table row (the level)
// at four columns (4-bit fields of the random word). The table is looked up in registers: a
// row is antisymmetric (column c gives minus column 15 - c), so a level and a column 0..7 of
// the positive half pick a magnitude among 128 bytes (eight 16-byte shuffles by level, one
// of them chosen by the column), and the column's top bit gives the sign.
//
// Random words: a row's words are drawn first, eight additions at a time (the lag of 24
// leaves every word of a group of eight independent of the others), into a history kept in
// order of drawing; the generator's table and indices are written back after the row.
#include "image/expand_dispatch.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include <cstring>

namespace {

// ---- Noise offsets ----

// The magnitudes of the positive half of the table by column: row c holds column 8 + c of
// all sixteen levels (level L at byte L), in both lanes.
struct NoiseRows {
  __m256i row[8];
};

const NoiseTable& StandardNoise() {
  static const NoiseTable table;
  return table;
}

// The register lookup relies on the standard table's shape (antisymmetric rows, offsets in
// -127..127); any other table takes the plain path.
bool IsStandardNoise(const NoiseTable& noise) {
  return std::memcmp(noise.offset, StandardNoise().offset, sizeof noise.offset) == 0;
}

NoiseRows MakeNoiseRows(const NoiseTable& noise) {
  NoiseRows rows;
  for (int c = 0; c < 8; ++c) {
    alignas(32) int8_t bytes[32];
    for (int level = 0; level < 16; ++level) {
      bytes[level] = bytes[16 + level] = static_cast<int8_t>(noise.offset[level][8 + c]);
    }
    rows.row[c] = _mm256_load_si256(reinterpret_cast<const __m256i*>(bytes));
  }
  return rows;
}

// The offsets of one channel for the four corners of eight blocks, as bytes TL, TR, BL, BR of
// each pixel's lane. `level` holds the level (0..15) in each lane; `bits` the random word
// moved so that the channel's fields start at bits 0, 3, 5 and 8.
inline __m256i CornerOffsets(const NoiseRows& rows, __m256i level, __m256i bits) {
  // Columns: field q into byte q (only the low four bits of each byte are kept).
  const __m256i byte1 = _mm256_set1_epi32(0x0000FF00);
  const __m256i byte3 = _mm256_set1_epi32(static_cast<int32_t>(0xFF000000u));
  const __m256i c01 = _mm256_blendv_epi8(bits, _mm256_slli_epi32(bits, 5), byte1);
  const __m256i c23 =
      _mm256_blendv_epi8(_mm256_slli_epi32(bits, 11), _mm256_slli_epi32(bits, 16), byte3);
  const __m256i column = _mm256_and_si256(_mm256_blend_epi16(c01, c23, 0xAA),
                                          _mm256_set1_epi8(15));
  // The level in all four bytes of the lane.
  const __m256i spread = _mm256_setr_epi8(0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12, 0,
                                          0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12);
  const __m256i levels = _mm256_shuffle_epi8(level, spread);
  // Columns 0..7 are the negatives of columns 15..8: column c < 8 reads 7 - c (its bits
  // inverted) of the positive half, c >= 8 reads c - 8.
  const __m256i negative = _mm256_cmpgt_epi8(_mm256_set1_epi8(8), column);
  const __m256i half = _mm256_xor_si256(column, negative);
  // The level picks the byte of every row; the column's bits 0, 1 and 2 (moved to each
  // byte's top bit, where blendv reads them) pick the row.
  const __m256i bit0 = _mm256_slli_epi16(half, 7);
  const __m256i bit1 = _mm256_slli_epi16(half, 6);
  const __m256i bit2 = _mm256_slli_epi16(half, 5);
  __m256i pick[8];
  for (int c = 0; c < 8; ++c) pick[c] = _mm256_shuffle_epi8(rows.row[c], levels);
  const __m256i p01 = _mm256_blendv_epi8(pick[0], pick[1], bit0);
  const __m256i p23 = _mm256_blendv_epi8(pick[2], pick[3], bit0);
  const __m256i p45 = _mm256_blendv_epi8(pick[4], pick[5], bit0);
  const __m256i p67 = _mm256_blendv_epi8(pick[6], pick[7], bit0);
  const __m256i magnitude = _mm256_blendv_epi8(_mm256_blendv_epi8(p01, p23, bit1),
                                               _mm256_blendv_epi8(p45, p67, bit1), bit2);
  return _mm256_sign_epi8(magnitude, _mm256_or_si256(negative, _mm256_set1_epi8(1)));
}

// ---- Random words ----

constexpr uint32_t kLong = 55;    // the long lag, and the generator's table length
constexpr uint32_t kShort = 24;   // the short lag
constexpr uint32_t kChunk = 256;  // source pixels whose words are drawn at once

// The generator's last 55 words, oldest first, followed by the words being drawn.
struct History {
  uint32_t word[kLong + kChunk + 8];
};

inline int Down(int index) { return index == 1 ? 55 : index - 1; }

// j must trail k by 31 places (the order of drawing then makes the two lags 24 and 55).
bool IndicesInStep(const RandomSource& random) {
  if (random.j < 1 || random.j > 55 || random.k < 1 || random.k > 55) return false;
  return random.j == (random.k + 23) % 55 + 1;
}

// table[k] is the oldest word (next to be replaced), table[k - 1] the one after, ... wrapping
// from 1 to 55; table[k + 1] the newest.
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

// Draws `steps` words into word[55 ..]: each is the word 55 draws back plus the one 24 back.
// Groups of eight may overrun by up to seven words; the history has room for them.
void Draw(History& history, uint32_t steps) {
  uint32_t* w = history.word;
  for (uint32_t t = 0; t < steps; t += 8) {
    const __m256i oldest = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + t));
    const __m256i recent =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + t + kLong - kShort));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(w + t + kLong),
                        _mm256_add_epi32(oldest, recent));
  }
}

// The newest 55 words become the history for the next draw.
void Slide(History& history, uint32_t steps) {
  std::memmove(history.word, history.word + steps, kLong * sizeof(uint32_t));
}

// ---- Blocks ----

// Eight pixels, one per 32-bit lane.
inline __m256i Widen(const uint16_t* p) {
  return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// Eight pixels spread for pairing: pixels 0-3 in the low half of the low lane, 4-7 in the
// low half of the high lane.
inline __m256i Spread(const uint16_t* p) {
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  return _mm256_permute4x64_epi64(_mm256_castsi128_si256(x), 0x50);
}

// Pair lanes: left pixel from `left` in the low half, right pixel from `right` in the high.
inline __m256i Pair(__m256i left, __m256i right) { return _mm256_unpacklo_epi16(left, right); }

// Saturation in the high byte, value in the low byte of each 16-bit half.
inline __m256i SatVal(__m256i x) {
  const __m256i highBytes = _mm256_set1_epi16(static_cast<int16_t>(0xFF00));
  const __m256i moved = _mm256_blendv_epi8(x, _mm256_slli_epi16(x, 3), highBytes);
  return _mm256_and_si256(moved, _mm256_set1_epi16(0x1F1F));
}

// The candidate nearest to the centre: A only if strictly nearer than D, then B unless the
// choice so far is strictly nearer than B. Keys of up to 15 bits, 16-bit lanes.
inline __m256i NearestWord(__m256i c, __m256i a, __m256i d, __m256i b) {
  const __m256i da = _mm256_abs_epi16(_mm256_sub_epi16(c, a));
  const __m256i dd = _mm256_abs_epi16(_mm256_sub_epi16(c, d));
  const __m256i db = _mm256_abs_epi16(_mm256_sub_epi16(c, b));
  const __m256i p = _mm256_blendv_epi8(d, a, _mm256_cmpgt_epi16(dd, da));
  const __m256i dp = _mm256_min_epi16(da, dd);
  return _mm256_blendv_epi8(b, p, _mm256_cmpgt_epi16(db, dp));
}

// The same choice on 5-bit keys in byte lanes (saturation and value at once).
inline __m256i NearestByte(__m256i c, __m256i a, __m256i d, __m256i b) {
  const __m256i da = _mm256_abs_epi8(_mm256_sub_epi8(c, a));
  const __m256i dd = _mm256_abs_epi8(_mm256_sub_epi8(c, d));
  const __m256i db = _mm256_abs_epi8(_mm256_sub_epi8(c, b));
  const __m256i p = _mm256_blendv_epi8(d, a, _mm256_cmpgt_epi8(dd, da));
  const __m256i dp = _mm256_min_epi8(da, dd);
  return _mm256_blendv_epi8(b, p, _mm256_cmpgt_epi8(db, dp));
}

// Candidates of one pair of output pixels, as pair lanes (left pixel low, right pixel high),
// whole words and their saturation/value bytes.
struct Candidates {
  __m256i a, d, b;
};

// One pair of output pixels from its candidates, the centre in both halves, the hue noise
// already in bits 10-15 of each half and the saturation/value noise as bytes.
inline __m256i PairPixels(const Candidates& word, const Candidates& bytes, __m256i centre,
                          __m256i centreBytes, __m256i hueNoise, __m256i satValNoise) {
  const __m256i parent = NearestWord(centre, word.a, word.d, word.b);
  const __m256i hue = _mm256_and_si256(_mm256_add_epi16(parent, hueNoise),
                                       _mm256_set1_epi16(0x7C00));
  __m256i satVal = NearestByte(centreBytes, bytes.a, bytes.d, bytes.b);
  satVal = _mm256_adds_epi8(satVal, satValNoise);
  satVal = _mm256_max_epi8(satVal, _mm256_setzero_si256());
  satVal = _mm256_min_epi8(satVal, _mm256_set1_epi8(31));
  // value * 1 + saturation * 32 in each 16-bit half
  const __m256i packed = _mm256_maddubs_epi16(satVal, _mm256_set1_epi16(32 << 8 | 1));
  return _mm256_or_si256(hue, packed);
}

struct RowInputs {
  const uint16_t* above;
  const uint16_t* middle;
  const uint16_t* below;
  uint16_t* top;
  uint16_t* bottom;
  __m256i hueOffset, satOffset, valOffset;
  NoiseRows noise;
};

// The corner offsets of source pixels i .. i + 7 with their random words, for EightBlocks:
// hue, saturation and value. Done apart from the blocks, the lookups and the blocks each fit
// the sixteen vector registers.
inline void EightNoises(const RowInputs& in, uint32_t i, const uint32_t* words, __m256i* noise) {
  const __m256i c = Widen(in.middle + i + 1);
  // Levels: hue from the centre's bits 6-9, saturation from bits 1-4, value from bits 11-14.
  const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(words));
  const __m256i fifteen = _mm256_set1_epi32(15);
  const __m256i hueLevel =
      _mm256_and_si256(_mm256_add_epi32(_mm256_srli_epi32(c, 6), in.hueOffset), fifteen);
  const __m256i satLevel =
      _mm256_and_si256(_mm256_add_epi32(_mm256_srli_epi32(c, 1), in.satOffset), fifteen);
  const __m256i valLevel =
      _mm256_and_si256(_mm256_add_epi32(_mm256_srli_epi32(c, 11), in.valOffset), fifteen);
  noise[0] = CornerOffsets(in.noise, hueLevel, w);
  noise[1] = CornerOffsets(in.noise, satLevel, _mm256_srli_epi32(w, 10));
  noise[2] = CornerOffsets(in.noise, valLevel, _mm256_srli_epi32(w, 20));
}

// The blocks of source pixels i .. i + 7 with their corner offsets.
inline void EightBlocks(const RowInputs& in, uint32_t i, const __m256i* noise) {
  const __m256i a0 = Spread(in.above + i), a1 = Spread(in.above + i + 1),
                a2 = Spread(in.above + i + 2);
  const __m256i m0 = Spread(in.middle + i), m1 = Spread(in.middle + i + 1),
                m2 = Spread(in.middle + i + 2);
  const __m256i b0 = Spread(in.below + i), b1 = Spread(in.below + i + 1),
                b2 = Spread(in.below + i + 2);

  // Top pair TL | TR: A = left | above, D = above left | above right, B = above | right.
  // Bottom pair BL | BR: A = below | right, D = below left | below right, B = left | below.
  const Candidates topWord{Pair(m0, a1), Pair(a0, a2), Pair(a1, m2)};
  const Candidates bottomWord{Pair(b1, m2), Pair(b0, b2), Pair(m0, b1)};
  const Candidates topBytes{SatVal(topWord.a), SatVal(topWord.d), SatVal(topWord.b)};
  const Candidates bottomBytes{SatVal(bottomWord.a), SatVal(bottomWord.d),
                               SatVal(bottomWord.b)};
  const __m256i centre = Pair(m1, m1);
  const __m256i centreBytes = SatVal(centre);

  const __m256i hueNoise = _mm256_load_si256(noise);
  const __m256i satNoise = _mm256_load_si256(noise + 1);
  const __m256i valNoise = _mm256_load_si256(noise + 2);

  // Hue offsets into the high byte of each half, then up two more bits to bits 10-15: the
  // addition then wraps the hue modulo 32 by itself.
  const __m256i topHuePick = _mm256_setr_epi8(-1, 0, -1, 1, -1, 4, -1, 5, -1, 8, -1, 9, -1, 12,
                                              -1, 13, -1, 0, -1, 1, -1, 4, -1, 5, -1, 8, -1, 9,
                                              -1, 12, -1, 13);
  const __m256i bottomHuePick = _mm256_setr_epi8(-1, 2, -1, 3, -1, 6, -1, 7, -1, 10, -1, 11, -1,
                                                 14, -1, 15, -1, 2, -1, 3, -1, 6, -1, 7, -1, 10,
                                                 -1, 11, -1, 14, -1, 15);
  const __m256i topHue = _mm256_slli_epi16(_mm256_shuffle_epi8(hueNoise, topHuePick), 2);
  const __m256i bottomHue = _mm256_slli_epi16(_mm256_shuffle_epi8(hueNoise, bottomHuePick), 2);
  // Value and saturation offsets interleaved: per pixel (vTL sTL vTR sTR)(vBL sBL vBR sBR).
  const __m256i low = _mm256_unpacklo_epi8(valNoise, satNoise);
  const __m256i high = _mm256_unpackhi_epi8(valNoise, satNoise);
  const __m256i topSatVal = _mm256_castps_si256(_mm256_shuffle_ps(
      _mm256_castsi256_ps(low), _mm256_castsi256_ps(high), _MM_SHUFFLE(2, 0, 2, 0)));
  const __m256i bottomSatVal = _mm256_castps_si256(_mm256_shuffle_ps(
      _mm256_castsi256_ps(low), _mm256_castsi256_ps(high), _MM_SHUFFLE(3, 1, 3, 1)));

  const __m256i top = PairPixels(topWord, topBytes, centre, centreBytes, topHue, topSatVal);
  const __m256i bottom =
      PairPixels(bottomWord, bottomBytes, centre, centreBytes, bottomHue, bottomSatVal);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(in.top + 2 * i), top);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(in.bottom + 2 * i), bottom);
}

// Source pixels first .. first + n - 1 (8 <= n <= kChunk) with their words. A last group
// that would run past the end is moved back to end there: it recomputes a few blocks with
// the same words, which gives the same values.
void Span(const RowInputs& in, uint32_t first, uint32_t n, const uint32_t* words) {
  __m256i noise[3 * (kChunk / 8 + 1)];
  const uint32_t groups = (n + 7) / 8;
  for (uint32_t g = 0; g < groups; ++g) {
    const uint32_t q = g + 1 < groups || n % 8 == 0 ? 8 * g : n - 8;
    EightNoises(in, first + q, words + q, noise + 3 * g);
  }
  for (uint32_t g = 0; g < groups; ++g) {
    const uint32_t q = g + 1 < groups || n % 8 == 0 ? 8 * g : n - 8;
    EightBlocks(in, first + q, noise + 3 * g);
  }
}

// Does any of the row's source pixels have bit 15 set? Such pixels lie outside the HSV
// format; the plain path defines what they give.
bool AnyHighBit(const uint16_t* row, uint32_t count) {
  __m128i any = _mm_setzero_si128();
  uint32_t x = 0;
  for (; x + 8 <= count; x += 8) {
    any = _mm_or_si128(any, _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x)));
  }
  if (x < count) {
    any = _mm_or_si128(any, _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + count - 8)));
  }
  return _mm_movemask_epi8(_mm_srai_epi16(any, 15)) != 0;
}

}  // namespace

void ExpandRowAvx2(const ExpandRowJob& job, RandomSource& random) {
  const uint32_t count = job.count;
  // Each row reads count + 2 pixels of each source row.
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
                     _mm256_set1_epi32(static_cast<int32_t>(job.hueOffset & 15)),
                     _mm256_set1_epi32(static_cast<int32_t>(job.satOffset & 15)),
                     _mm256_set1_epi32(static_cast<int32_t>(job.valOffset & 15)),
                     MakeNoiseRows(*job.noise)};

  History history;
  LoadHistory(random, history);
  uint32_t done = 0;
  uint32_t stepsTaken = 0;
  uint32_t lastWord = random.last;
  while (done < count) {
    uint32_t n = count - done;
    if (n > kChunk) n = count - done - kChunk >= 8 ? kChunk : n - 8;  // leave no span under 8
    // The row's first block uses `last` as it stands; every later one a new word.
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
  // k (and j with it) moved down once per step.
  const uint32_t k = (static_cast<uint32_t>(random.k) - 1 + kLong - stepsTaken % kLong) % kLong + 1;
  StoreHistory(history, static_cast<int>(k), random);
  random.k = static_cast<int>(k);
  random.j = static_cast<int>((k + 23) % 55 + 1);
  random.last = lastWord;
}

#else  // not an x86 processor: ProcessorHasAvx2() is false, this is never chosen

void ExpandRowAvx2(const ExpandRowJob& job, RandomSource& random) { ExpandRowPlain(job, random); }

#endif
