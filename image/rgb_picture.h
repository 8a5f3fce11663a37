#pragma once
// Pictures as 8-bit RGB, the way the screen shows them: for writing them out as image files.

#include <cstdint>
#include <vector>

#include "image/color_table.h"
#include "image/image0.h"

// A 5-bit channel of a display pixel widened to 8 bits as OpenGL widens a texel: the top
// bits repeated below (0 gives 0, 31 gives 255).
inline uint8_t WidenFive(uint32_t five) { return static_cast<uint8_t>(five << 3 | five >> 2); }

// The display picture (RGBA 5551) as 3 bytes a pixel, rows from the top. Picture row 0 is
// drawn at the bottom of the plane, so it is the last row here.
std::vector<uint8_t> DisplayPictureRgb(const Image0& display);

// An HSV picture of width x height pixels (bit 15 clear) through the colour table, as its
// textures show it: the same bytes as DisplayPictureRgb of its display picture.
std::vector<uint8_t> HsvPictureRgb(const uint16_t* hsv, uint32_t width, uint32_t height,
                                   const ColorTable& table);
