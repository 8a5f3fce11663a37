/*
 * Derives a rasteriser thread count from the picture's size and the processor count, and hands it
 * on through the environment.
 */
#include "platform/raster_threads.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

constexpr uint64_t kPixelsPerThread = 1920 * 1080 / 2;

}  // namespace

int RasterThreadsForPixels(uint64_t pixels, unsigned processors) {
  // Rounds up: 2560x1440 is 3.55 shares, so 4.
  const uint64_t wanted = (pixels + kPixelsPerThread - 1) / kPixelsPerThread;
  // An unknown processor count (0) still leaves clamp a valid range.
  const uint64_t most = std::max(2u, processors);
  return static_cast<int>(std::clamp<uint64_t>(wanted, 2, most));
}

void ChooseRasterThreads(int width, int height) {
  const uint64_t pixels = static_cast<uint64_t>(std::max(width, 0)) *
                          static_cast<uint64_t>(std::max(height, 0));
  const int threads = RasterThreadsForPixels(pixels, std::thread::hardware_concurrency());
  setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 0);
}
