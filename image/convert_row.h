#pragma once
// The display conversion of one row: every HSV pixel through the colour table.

#include <cstdint>

#include "image/color_table.h"

// to[x] = table[from[x]] for x < count; `from` and `to` must not overlap. Plain loads, eight
// pixels a round: measured faster than AVX2 gathers of the 16-bit entries, and unlike a loop
// of one pixel a round its speed does not depend on where the code happens to be placed
// (that loop ran at 0.55 or 0.81 ms a 1280x1024 picture by its alignment alone). The web
// page links its WebAssembly form, convert_row_simd128.cpp, in place of convert_row.cpp.
void ConvertRow(const uint16_t* from, uint16_t* to, uint32_t count, const ColorTable& table);
