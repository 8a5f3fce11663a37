// The stream's colour conversion eight pixels at a time, with AVX2: the same integer
// arithmetic as the plain rows of y4m_frame.cpp, so the same bytes. The 16-bit multiplies
// take coefficients below 32768 only, so the channel whose weight is larger (green's in
// luma, 38470; blue's and red's 32768 in chroma) is doubled first and its weight halved.
#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "tools/render/y4m_frame.h"

namespace {

// Pixels as 16-bit channels (blue, green, red, fourth), times `scale` per channel, then
// each pixel's two pairs weighted and summed: one 32-bit sum per pixel, four per lane.
__m256i WeightedSums(__m256i pixels, __m256i scale, __m256i weights) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i lo = _mm256_mullo_epi16(_mm256_unpacklo_epi8(pixels, zero), scale);
  const __m256i hi = _mm256_mullo_epi16(_mm256_unpackhi_epi8(pixels, zero), scale);
  // Lane 0: pixels 0, 1 (lo) and 2, 3 (hi); lane 1: 4, 5 and 6, 7.
  return _mm256_hadd_epi32(_mm256_madd_epi16(lo, weights), _mm256_madd_epi16(hi, weights));
}

void Store4(uint8_t* to, __m128i bytes) {
  const int32_t word = _mm_cvtsi128_si32(bytes);
  std::memcpy(to, &word, 4);
}

}  // namespace

int LumaRowAvx2(const uint8_t* bgra, int width, uint8_t* luma) {
  const __m256i scale = _mm256_setr_epi16(1, 2, 1, 0, 1, 2, 1, 0, 1, 2, 1, 0, 1, 2, 1, 0);
  const __m256i weights = _mm256_setr_epi16(7471, 19235, 19595, 0, 7471, 19235, 19595, 0, 7471,
                                            19235, 19595, 0, 7471, 19235, 19595, 0);
  const __m256i half = _mm256_set1_epi32(32768);
  int x = 0;
  for (; x + 8 <= width; x += 8) {
    const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bgra + 4 * x));
    const __m256i sums = _mm256_srli_epi32(_mm256_add_epi32(WeightedSums(pixels, scale, weights), half), 16);
    const __m256i words = _mm256_packus_epi32(sums, sums);
    const __m256i bytes = _mm256_packus_epi16(words, words);
    Store4(luma + x, _mm256_castsi256_si128(bytes));
    Store4(luma + x + 4, _mm256_extracti128_si256(bytes, 1));
  }
  return x;
}

int ChromaRowAvx2(const uint8_t* upper, const uint8_t* lower, int width, uint8_t* cb,
                  uint8_t* cr) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i cbScale = _mm256_setr_epi16(2, 1, 1, 0, 2, 1, 1, 0, 2, 1, 1, 0, 2, 1, 1, 0);
  const __m256i cbWeights = _mm256_setr_epi16(16384, -21710, -11058, 0, 16384, -21710, -11058, 0,
                                              16384, -21710, -11058, 0, 16384, -21710, -11058, 0);
  const __m256i crScale = _mm256_setr_epi16(1, 1, 2, 0, 1, 1, 2, 0, 1, 1, 2, 0, 1, 1, 2, 0);
  const __m256i crWeights = _mm256_setr_epi16(-5329, -27439, 16384, 0, -5329, -27439, 16384, 0,
                                              -5329, -27439, 16384, 0, -5329, -27439, 16384, 0);
  const __m256i offset = _mm256_set1_epi32((128 << 18) + (1 << 17));
  int x = 0;  // pixel pairs done
  for (; 2 * x + 8 <= width; x += 4) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(upper + 8 * x));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lower + 8 * x));
    // Column sums of the two rows, then each pixel with its neighbour: the 2x2 block sums,
    // pairs 0 and 1 in lane 0, 2 and 3 in lane 1.
    const __m256i lo = _mm256_add_epi16(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(b, zero));
    const __m256i hi = _mm256_add_epi16(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(b, zero));
    const __m256i loPairs = _mm256_add_epi16(lo, _mm256_srli_si256(lo, 8));
    const __m256i hiPairs = _mm256_add_epi16(hi, _mm256_srli_si256(hi, 8));
    const __m256i blocks = _mm256_unpacklo_epi64(loPairs, hiPairs);
    const __m256i cbSums = _mm256_madd_epi16(_mm256_mullo_epi16(blocks, cbScale), cbWeights);
    const __m256i crSums = _mm256_madd_epi16(_mm256_mullo_epi16(blocks, crScale), crWeights);
    // Per lane: cb of its two pairs, then cr of them.
    const __m256i sums = _mm256_srai_epi32(_mm256_add_epi32(_mm256_hadd_epi32(cbSums, crSums), offset), 18);
    const __m256i words = _mm256_packs_epi32(sums, sums);
    const __m256i bytes = _mm256_packus_epi16(words, words);
    const int32_t first = _mm_cvtsi128_si32(_mm256_castsi256_si128(bytes));
    const int32_t second = _mm_cvtsi128_si32(_mm256_extracti128_si256(bytes, 1));
    uint8_t out[8];
    std::memcpy(out, &first, 4);
    std::memcpy(out + 4, &second, 4);
    cb[x] = out[0], cb[x + 1] = out[1], cb[x + 2] = out[4], cb[x + 3] = out[5];
    cr[x] = out[2], cr[x + 1] = out[3], cr[x + 2] = out[6], cr[x + 3] = out[7];
  }
  return x;
}
