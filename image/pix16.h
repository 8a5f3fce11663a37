#pragma once
// The picture the zoom engine drives: two 15-bit HSV pictures of one size (`current`, zoomed
// into, and `next`, synthesised from a window of it), the focus of that window, the random
// source and noise table, the three noise-level offsets and their periods, and the seed. Its
// Image0 part is the display picture (16 bits per pixel, RGBA 5551) made from `next`.
//
// Calling order: SetSize first; then Fill, SetCyclePeriods and ConvertAll to start; per
// picture cycle SetFocus, StepCycle (from the eleventh cycle on), Swap, then Expand and
// ConvertRows strip by strip. One Pix16 lives for the whole program.

#include <cstdint>

#include "image/color_table.h"
#include "image/image0.h"
#include "image/random_source.h"

class Pix16 : public Image0 {
 public:
  enum FillType : int { FILL_FLAT = 1, FILL_CENTRE = 3, FILL_NOISE = 5 };

  Pix16();
  ~Pix16();
  Pix16(const Pix16&) = delete;
  Pix16& operator=(const Pix16&) = delete;

  // Both pictures, the display picture and the colour table for a width x height picture
  // (at least 2 x 2; smaller requests become 2 x 2). 0 when a store cannot be had, after a
  // line on standard error; the size is then 0. Focus, offsets, periods and seed are kept.
  int SetSize(uint32_t width, uint32_t height);
  // Reseeds `random` from `seed` and fills `next`: FILL_FLAT one random colour, FILL_CENTRE
  // black with four random pixels at the centre, FILL_NOISE random pixels. 0 without
  // pictures (no reseed) or for another type (after the reseed).
  int Fill(int type);
  // The source window's top-left pixel, clamped to 1..width/2 - 1 and 1..height/2 - 1.
  int SetFocus(int32_t x, int32_t y);
  // Exchanges `current` and `next`; no pixel moves.
  void Swap();
  // Window rows first..last (inclusive) of `current` become rows 2*first..2*last + 1 of
  // `next`. The result does not depend on how the rows are split into calls. Needs an even
  // width, a size of at least 4 x 4 and a focus set for this size; rows beyond the window
  // are not expanded.
  int Expand(uint32_t first, uint32_t last);
  // Rows first..last of `next` into the same rows of the display picture; rows the display
  // picture does not have are skipped.
  int ConvertRows(uint32_t first, uint32_t last);
  // Every row both pictures have.
  int ConvertAll();
  // Periods of the three offsets (0 = never); the offsets go back to 0.
  void SetCyclePeriods(uint32_t hue, uint32_t sat, uint32_t val);
  // One step of the level cycle: an offset whose period divides cycleCount moves on by one.
  void StepCycle();

  // The display picture: the Image0 part, under a name that does not shadow.
  Image0& Display() { return *this; }
  const Image0& Display() const { return *this; }

  // Width and height of the HSV pictures (the display picture's are Display().width, ...).
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t seed = 1;
  uint16_t* current = nullptr;  // width x height words, row-major, bit 15 clear
  uint16_t* next = nullptr;
  ColorTable colorTable;
  NoiseTable noiseTable;
  uint32_t cycleCount = 1;
  int32_t focusX = 0;
  int32_t focusY = 0;
  uint32_t hueOffset = 0;
  uint32_t satOffset = 0;
  uint32_t valOffset = 0;
  uint32_t huePeriod = 4294967295u;
  uint32_t satPeriod = 4294967295u;
  uint32_t valPeriod = 4294967295u;
  RandomSource random;

 private:
  void ReleasePictures();
};
