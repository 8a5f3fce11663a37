#pragma once
// The program's icon: two palette pictures made by app/tools/iconmake.cpp and kept as
// data, so the build needs no image files.

#include <cstdint>

struct IconPixels {
  int width;
  int height;
  int colors;              // palette entries
  const uint8_t* palette;  // colors x (red, green, blue)
  const uint8_t* pixels;   // width x height palette indexes, rows top down
};

extern const IconPixels kIcon32;  // 32 x 32, 16 colours
extern const IconPixels kIcon48;  // 48 x 48, 256 colours
