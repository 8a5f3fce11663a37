#pragma once
// PNG output for the renderer's pictures and frames.

#include <cstdint>
#include <string>

// Writes an 8-bit RGB PNG of width x height pixels from `rgb` (3 bytes a pixel, rows from
// the top, no padding). The file appears under `path` only once complete (written under a
// temporary name beside it, then renamed). False with *error ("cannot write PATH: reason").
bool WritePngRgb(const std::string& path, int width, int height, const uint8_t* rgb,
                 std::string* error);
