#pragma once
// PNG output for the pictures and frames of the program and its tools.

#include <cstdint>
#include <string>

// Writes an 8-bit RGB PNG of width x height pixels from `rgb` (3 bytes a pixel, rows from
// the top, no padding). The file appears under `path` only once complete (written under a
// temporary name beside it, then renamed). False with *error ("cannot write PATH: reason").
bool WritePngRgb(const std::string& path, int width, int height, const uint8_t* rgb,
                 std::string* error);

// A frame as OpenGL reads it back fastest: 4 bytes a pixel in the order blue, green, red
// and a fourth that is dropped, rows from the bottom up. Written as the same 8-bit RGB PNG,
// with no flipped or repacked copy, and for speed: light deflate and no row filters, so the
// files are larger, with the same pixels.
bool WritePngBgraBottomUp(const std::string& path, int width, int height, const uint8_t* bgra,
                          std::string* error);
