#pragma once
// How many threads Mesa's software rasteriser (llvmpipe) gets for the program's windows.
// It reads LP_NUM_THREADS once, when the OpenGL driver starts, and keeps that many for the
// whole run; each thread is woken for every frame, so a count that outgrows the pixels
// costs more processor time in wake-ups than it saves. Two hold 60 frames a second at
// 1920x1080; a 3840x2160 screen, four times the pixels, needs eight.

#include <cstdint>

// About one thread per 1920x1080 / 2 pixels of the largest drawable, at least two (one
// would leave the rasteriser no overlap with the program's thread) and at most one per
// processor.
int RasterThreadsForPixels(uint64_t pixels, unsigned processors);

// Puts the count for a largest drawable of width x height pixels into LP_NUM_THREADS,
// unless the user's environment already names one; a hardware driver never reads it.
void ChooseRasterThreads(int width, int height);
