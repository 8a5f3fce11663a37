// The vectorised row expansion and display conversion. This file alone is compiled for AVX2;
// it must define nothing that other files could share (no inline function from a header is
// used here, everything of its own is in the anonymous namespace), or the linker could hand
// an AVX2 copy of it to the plain code on a processor without AVX2.
//
// Layout: one 32-bit lane per source pixel. Its block's top pair (TL | TR << 16) and bottom
// pair (BL | BR << 16) are each formed in one lane, so eight source pixels give eight pair
// words of the top row and eight of the bottom row, stored as they stand. Each 16-bit half
// of a lane works on one output pixel: hue chosen on the whole word with 16-bit operations,
// saturation and value side by side as two bytes (value low, saturation high) with 8-bit
// operations.
//
// Noise: the four corners of one channel read four overlapping 4-bit fields that lie in 12
// consecutive bits of the random word, at the same relative places for all three channels.
// A table indexed by level (4 bits) and those 12 bits gives the four offsets at once, so a
// block costs three table reads (one gather per channel for eight pixels) instead of twelve.
//
// Random words: a row's words are drawn first, eight additions at a time (the lag of 24
// leaves every word of a group of eight independent of the others), into a history kept in
// order of drawing; the generator's table and indices are written back after the row.
#include "image/expand_dispatch.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include <cstring>

namespace {

// ---- Corner noise table ----

constexpr uint32_t kFieldBits = 12;
constexpr uint32_t kFieldWindows = 1u << kFieldBits;

struct CornerNoise {
  NoiseTable source;  // the offsets the entries were made from
  // [level << 12 | twelve bits of the word]: offsets for TL, TR, BL, BR as bytes 0..3.
  int32_t entry[16 * kFieldWindows];

  CornerNoise() {
    for (uint32_t level = 0; level < 16; ++level) {
      const int32_t* row = source.offset[level];
      for (uint32_t f = 0; f < kFieldWindows; ++f) {
        const uint32_t tl = static_cast<uint8_t>(row[f & 15]);
        const uint32_t tr = static_cast<uint8_t>(row[(f >> 3) & 15]);
        const uint32_t bl = static_cast<uint8_t>(row[(f >> 5) & 15]);
        const uint32_t br = static_cast<uint8_t>(row[(f >> 8) & 15]);
        entry[level << kFieldBits | f] = static_cast<int32_t>(tl | tr << 8 | bl << 16 | br << 24);
      }
    }
  }
};

const CornerNoise& StandardCornerNoise() {
  static const CornerNoise table;
  return table;
}

// The offsets must fit a byte; the standard table's lie in -7..7.
bool SameNoise(const NoiseTable& noise, const CornerNoise& corners) {
  return std::memcmp(noise.offset, corners.source.offset, sizeof noise.offset) == 0;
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

inline __m256i Widen(const uint16_t* p) {
  return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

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

// The noise-table index of one channel: level in bits 12-15 (the centre's bits that pick
// it, moved there, plus the offset), the channel's twelve bits of the word below.
inline __m256i NoiseIndex(__m256i centreMoved, __m256i offset, __m256i fields) {
  const __m256i level = _mm256_and_si256(_mm256_add_epi32(centreMoved, offset),
                                         _mm256_set1_epi32(0xF000));
  return _mm256_or_si256(level, _mm256_and_si256(fields, _mm256_set1_epi32(0xFFF)));
}

struct RowInputs {
  const uint16_t* above;
  const uint16_t* middle;
  const uint16_t* below;
  uint16_t* top;
  uint16_t* bottom;
  __m256i hueOffset, satOffset, valOffset;  // each shifted to bit 12
  const int32_t* noise;
};

// The blocks of source pixels i .. i + 7 with their random words.
inline void EightBlocks(const RowInputs& in, uint32_t i, const uint32_t* words) {
  const __m256i a0 = Widen(in.above + i), a1 = Widen(in.above + i + 1),
                a2 = Widen(in.above + i + 2);
  const __m256i m0 = Widen(in.middle + i), m1 = Widen(in.middle + i + 1),
                m2 = Widen(in.middle + i + 2);
  const __m256i b0 = Widen(in.below + i), b1 = Widen(in.below + i + 1),
                b2 = Widen(in.below + i + 2);
  const __m256i a1s = _mm256_slli_epi32(a1, 16), a2s = _mm256_slli_epi32(a2, 16);
  const __m256i m1s = _mm256_slli_epi32(m1, 16), m2s = _mm256_slli_epi32(m2, 16);
  const __m256i b1s = _mm256_slli_epi32(b1, 16), b2s = _mm256_slli_epi32(b2, 16);

  // Top pair TL | TR: A = left | above, D = above left | above right, B = above | right.
  // Bottom pair BL | BR: A = below | right, D = below left | below right, B = left | below.
  const Candidates topWord{_mm256_or_si256(m0, a1s), _mm256_or_si256(a0, a2s),
                           _mm256_or_si256(a1, m2s)};
  const Candidates bottomWord{_mm256_or_si256(b1, m2s), _mm256_or_si256(b0, b2s),
                              _mm256_or_si256(m0, b1s)};
  const Candidates topBytes{SatVal(topWord.a), SatVal(topWord.d), SatVal(topWord.b)};
  const Candidates bottomBytes{SatVal(bottomWord.a), SatVal(bottomWord.d),
                               SatVal(bottomWord.b)};
  const __m256i centre = _mm256_or_si256(m1, m1s);
  const __m256i centreBytes = SatVal(centre);

  // Levels: hue from the centre's bits 6-9, saturation from bits 1-4, value from bits 11-14.
  const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(words));
  const __m256i hueIndex = NoiseIndex(_mm256_slli_epi32(m1, 6), in.hueOffset, w);
  const __m256i satIndex =
      NoiseIndex(_mm256_slli_epi32(m1, 11), in.satOffset, _mm256_srli_epi32(w, 10));
  const __m256i valIndex =
      NoiseIndex(_mm256_slli_epi32(m1, 1), in.valOffset, _mm256_srli_epi32(w, 20));
  const __m256i hueNoise = _mm256_i32gather_epi32(in.noise, hueIndex, 4);
  const __m256i satNoise = _mm256_i32gather_epi32(in.noise, satIndex, 4);
  const __m256i valNoise = _mm256_i32gather_epi32(in.noise, valIndex, 4);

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

// Source pixels first .. first + n - 1 (n >= 8) with their words. A last group that would
// run past the end is moved back to end there: it recomputes a few blocks with the same
// words, which gives the same values.
void Span(const RowInputs& in, uint32_t first, uint32_t n, const uint32_t* words) {
  uint32_t q = 0;
  for (; q + 8 <= n; q += 8) EightBlocks(in, first + q, words + q);
  if (q < n) EightBlocks(in, first + n - 8, words + n - 8);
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
  const CornerNoise& corners = StandardCornerNoise();
  // Each row reads count + 2 pixels of each source row.
  if (count < 8 || !IndicesInStep(random) || !SameNoise(*job.noise, corners) ||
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
                     _mm256_set1_epi32(static_cast<int32_t>(job.hueOffset << 12)),
                     _mm256_set1_epi32(static_cast<int32_t>(job.satOffset << 12)),
                     _mm256_set1_epi32(static_cast<int32_t>(job.valOffset << 12)),
                     corners.entry};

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
  const int k = static_cast<int>((static_cast<uint32_t>(random.k) - 1 + kLong - stepsTaken % kLong) % kLong) + 1;
  StoreHistory(history, k, random);
  random.k = k;
  random.j = (k + 23) % 55 + 1;
  random.last = lastWord;
}

void ConvertRowAvx2(const uint16_t* from, uint16_t* to, uint32_t count, const ColorTable& table) {
  if (count < 16) {
    for (uint32_t x = 0; x < count; ++x) to[x] = table.entry[from[x]];
    return;
  }
  // A 16-bit entry is gathered as the aligned 32-bit word that holds it (entries 2m and
  // 2m + 1), then shifted down by 16 for an odd index: no read leaves the table.
  const int* pairs = reinterpret_cast<const int*>(table.entry);
  const __m256i low15 = _mm256_set1_epi32(0x7FFF);
  const __m256i one = _mm256_set1_epi32(1);
  const __m256i low16 = _mm256_set1_epi32(0xFFFF);
  auto eight = [&](__m128i hsv) {
    const __m256i index = _mm256_and_si256(_mm256_cvtepu16_epi32(hsv), low15);
    const __m256i pair = _mm256_i32gather_epi32(pairs, _mm256_srli_epi32(index, 1), 4);
    const __m256i shift = _mm256_slli_epi32(_mm256_and_si256(index, one), 4);
    return _mm256_and_si256(_mm256_srlv_epi32(pair, shift), low16);
  };
  auto sixteen = [&](uint32_t x) {
    const __m256i hsv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + x));
    const __m256i lo = eight(_mm256_castsi256_si128(hsv));
    const __m256i hi = eight(_mm256_extracti128_si256(hsv, 1));
    const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi32(lo, hi), 0xD8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + x), packed);
  };
  uint32_t x = 0;
  for (; x + 16 <= count; x += 16) sixteen(x);
  if (x < count) sixteen(count - 16);
}

#else  // not an x86 processor: ProcessorHasAvx2() is false, these are never chosen

void ExpandRowAvx2(const ExpandRowJob& job, RandomSource& random) { ExpandRowPlain(job, random); }

void ConvertRowAvx2(const uint16_t* from, uint16_t* to, uint32_t count, const ColorTable& table) {
  ConvertRowPlain(from, to, count, table);
}

#endif
