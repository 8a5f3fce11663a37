#pragma once
// A frame read back from OpenGL to the planes of a YUV4MPEG2 4:2:0 frame: full-range
// BT.601, chroma averaged over 2x2 blocks (edge pixels repeated for odd sizes), in integer
// arithmetic: eight pixels at a time with AVX2 where the processor has it, the same bytes
// as the plain rows.

#include <cstddef>
#include <cstdint>

// Bytes of one frame's planes (Y, then Cb, then Cr).
size_t Yuv420Bytes(int width, int height);
// `bgra` holds width x height pixels of 4 bytes (blue, green, red, unused), rows from the
// bottom up, as OpenGL reads them back fastest; the planes come out from the top down.
void BgraToYuv420(const uint8_t* bgra, int width, int height, uint8_t* planes);
// The same on the plain rows alone, the reference of the vector form.
void BgraToYuv420Plain(const uint8_t* bgra, int width, int height, uint8_t* planes);

// The vector rows (only where the processor has AVX2): as much of a row as they take in
// whole steps of eight pixels; they return the pixels (luma) or pixel pairs (chroma) done.
int LumaRowAvx2(const uint8_t* bgra, int width, uint8_t* luma);
int ChromaRowAvx2(const uint8_t* upper, const uint8_t* lower, int width, uint8_t* cb,
                  uint8_t* cr);
