#pragma once
// A raster picture in memory: size, bytes per row, pixel format and the pixel store, which
// it obtains and owns or borrows from the caller. Refusals are reported into one error
// record shared by the whole class.

#include <cstdint>

#include "diag/error_record.h"

// Pixel format: bits per pixel and the bits of each channel. All masks 0 means palettised.
struct ImageFormat {
  uint32_t bpp = 0;
  uint32_t aMask = 0;
  uint32_t rMask = 0;
  uint32_t gMask = 0;
  uint32_t bMask = 0;
};

// The record every Image0 refusal goes to; no log is attached to it.
ErrorRecord& Image0Errors();

// Bytes for one row of `width` pixels of `bpp` bits, rounded up to a multiple of `align`
// (a power of two). Computed wide, so a row too long for 32 bits gives 4294967295 instead
// of a wrapped, short count.
uint32_t MinPitch(uint32_t width, uint32_t bpp, uint32_t align);

class Image0 {
 public:
  Image0() = default;
  ~Image0() { Destroy(); }
  Image0(const Image0&) = delete;
  Image0& operator=(const Image0&) = delete;

  // Sets the picture up with the given format, on the caller's store when `store` is given
  // (never released here) or on one of pitch x height bytes obtained here. 1, or 0 after a
  // report; a refused Create leaves the descriptor empty.
  int Create(uint32_t width, uint32_t height, uint32_t pitch, const ImageFormat& format,
             void* store = nullptr);
  // An owned picture with the standard masks for `bpp` (1, 2, 4, 8, 16, 24 or 32) and the
  // smallest pitch that is a multiple of 4 bytes.
  int Create(uint32_t width, uint32_t height, uint32_t bpp);
  // A grey ramp from black to white over `count` entries (at least 2); 0 when `palette` is null.
  static int GrayPalette(uint32_t* palette, uint32_t count);
  // Releases what this descriptor obtained; size 0, no store, no palette. Pitch and format stay.
  void Destroy();

  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t pitch = 0;
  uint8_t* pixels = nullptr;    // row y starts y * pitch bytes in
  uint32_t* palette = nullptr;  // 2^bpp entries, palettised formats only
  ImageFormat format;
  bool ownsPixels = false;
};
