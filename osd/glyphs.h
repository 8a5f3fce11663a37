#pragma once
// The notices' bitmap font: 5 x 7 pixel letters on a 9-row cell (two rows below the base
// line for g, j, p, q, y and the underscore), for printable ASCII and the middle dot. Drawn
// as blocks of pixels, it stays sharp at every whole-number scale.

#include <array>
#include <cstdint>

inline constexpr int kGlyphWidth = 5;
inline constexpr int kGlyphRows = 9;
// A letter and the blank after it; a line and the blank rows under it.
inline constexpr int kGlyphAdvance = kGlyphWidth + 1;
inline constexpr int kLineAdvance = kGlyphRows + 2;

// Rows from the top; bit 4 is the leftmost pixel.
using GlyphBits = std::array<uint8_t, kGlyphRows>;

// The letter for a code point; "?" for any the font lacks.
const GlyphBits& GlyphFor(uint32_t codePoint);
// Whether the font has a letter of its own for the code point.
bool HasGlyph(uint32_t codePoint);

// The table as written: one line per letter, its rows from the top separated by blanks,
// "#" for a lit pixel and "." for a dark one; rows left out are dark.
struct GlyphSource {
  uint32_t codePoint;
  const char* rows;
};
extern const GlyphSource kGlyphSources[];
extern const int kGlyphSourceCount;
