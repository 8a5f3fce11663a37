/*
 * Turns bottom-up BGRA pixels into Y, Cb and Cr planes laid end to end in the caller's buffer,
 * which must hold Yuv420Bytes. Both public conversions share one loop over pairs of rows and
 * differ only in whether AVX2 rows go first. Those return how far they got, and the plain rows
 * finish from there.
 */
#include "tools/render/y4m_frame.h"

#include <algorithm>

#include "image/expand_dispatch.h"

namespace {

// 16-bit fixed point; the chroma weights apply to sums of four pixels, hence 18 bits.
constexpr int kYr = 19595, kYg = 38470, kYb = 7471;
// These three weights, like the three for Cr, sum to zero, so grey gives exactly 128.
constexpr int kUr = -11058, kUg = -21710, kUb = 32768;
constexpr int kVr = 32768, kVg = -27439, kVb = -5329;

// Chroma needs this: four pure blue pixels give 1020 * 32768, which with offset and rounding is
// 2^26 and shifts down to 256.
uint8_t Clamp(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

void LumaRow(const uint8_t* bgra, int width, uint8_t* luma, int x = 0) {
  for (; x < width; ++x) {
    const int b = bgra[4 * x], g = bgra[4 * x + 1], r = bgra[4 * x + 2];
    luma[x] = static_cast<uint8_t>((kYr * r + kYg * g + kYb * b + 32768) >> 16);
  }
}

// One row of chroma from two rows of pixels (the same row twice at an odd bottom edge).
void ChromaRow(const uint8_t* upper, const uint8_t* lower, int width, uint8_t* cb,
               uint8_t* cr, int x = 0) {
  const int pairs = width / 2;
  for (; x < pairs; ++x) {
    const uint8_t* a = upper + 8 * x;
    const uint8_t* b = lower + 8 * x;
    const int bl = a[0] + a[4] + b[0] + b[4];
    const int g = a[1] + a[5] + b[1] + b[5];
    const int r = a[2] + a[6] + b[2] + b[6];
    cb[x] = Clamp((kUr * r + kUg * g + kUb * bl + (128 << 18) + (1 << 17)) >> 18);
    cr[x] = Clamp((kVr * r + kVg * g + kVb * bl + (128 << 18) + (1 << 17)) >> 18);
  }
  // The last column of an odd width counts twice, so the sum still stands for four pixels and the
  // same shift fits. The vector rows stop at whole eights and leave it to this branch.
  if (width % 2 != 0) {
    const uint8_t* a = upper + 4 * (width - 1);
    const uint8_t* b = lower + 4 * (width - 1);
    const int bl = 2 * (a[0] + b[0]), g = 2 * (a[1] + b[1]), r = 2 * (a[2] + b[2]);
    cb[pairs] = Clamp((kUr * r + kUg * g + kUb * bl + (128 << 18) + (1 << 17)) >> 18);
    cr[pairs] = Clamp((kVr * r + kVg * g + kVb * bl + (128 << 18) + (1 << 17)) >> 18);
  }
}

}  // namespace

size_t Yuv420Bytes(int width, int height) {
  const size_t cw = static_cast<size_t>(width + 1) / 2, ch = static_cast<size_t>(height + 1) / 2;
  return static_cast<size_t>(width) * height + 2 * cw * ch;
}

namespace {

void Convert(const uint8_t* bgra, int width, int height, uint8_t* planes, bool vector) {
  const int cw = (width + 1) / 2, ch = (height + 1) / 2;
  uint8_t* luma = planes;
  uint8_t* cb = luma + static_cast<size_t>(width) * height;
  uint8_t* cr = cb + static_cast<size_t>(cw) * ch;
  const size_t stride = static_cast<size_t>(width) * 4;
  // Output row 0 is the last row stored.
  auto row = [&](int y) { return bgra + static_cast<size_t>(height - 1 - y) * stride; };
  auto lumaRow = [&](int y) {
    uint8_t* out = luma + static_cast<size_t>(y) * width;
    LumaRow(row(y), width, out, vector ? LumaRowAvx2(row(y), width, out) : 0);
  };
  // Two rows of luma, then their chroma, while the rows are still in the cache.
  for (int y = 0; y < ch; ++y) {
    // At height 5 the last pass has y = 2: row 4 serves twice for chroma, and the check below
    // keeps a fifth luma row from running into Cb.
    const int below = std::min(2 * y + 1, height - 1);
    lumaRow(2 * y);
    if (2 * y + 1 < height) lumaRow(2 * y + 1);
    uint8_t* b = cb + static_cast<size_t>(y) * cw;
    uint8_t* r = cr + static_cast<size_t>(y) * cw;
    const int done = vector ? ChromaRowAvx2(row(2 * y), row(below), width, b, r) : 0;
    ChromaRow(row(2 * y), row(below), width, b, r, done);
  }
}

}  // namespace

void BgraToYuv420(const uint8_t* bgra, int width, int height, uint8_t* planes) {
  // Asked once, at the first call, then reused.
  static const bool vector = ProcessorHasAvx2();
  Convert(bgra, width, height, planes, vector);
}

void BgraToYuv420Plain(const uint8_t* bgra, int width, int height, uint8_t* planes) {
  Convert(bgra, width, height, planes, false);
}
