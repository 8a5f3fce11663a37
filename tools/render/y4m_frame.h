#pragma once
// A frame read back from OpenGL to the planes of a YUV4MPEG2 4:2:0 frame: full-range BT.601, chroma averaged over
// 2x2 blocks (edge pixels repeated for odd sizes), in integer arithmetic that the compiler
// turns into vector code.

#include <cstddef>
#include <cstdint>

// Bytes of one frame's planes (Y, then Cb, then Cr).
size_t Yuv420Bytes(int width, int height);
// `bgra` holds width x height pixels of 4 bytes (blue, green, red, unused), rows from the
// bottom up, as OpenGL reads them back fastest; the planes come out from the top down.
void BgraToYuv420(const uint8_t* bgra, int width, int height, uint8_t* planes);
