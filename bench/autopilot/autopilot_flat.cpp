// Flat frames of a long zoom rendered off-screen at 640x480, steered by the centre cursor or
// by the autopilot: prints the share of flat frames and the longest run of them.
//
//   autopilot_flat SEED centre|autopilot|centre-grown FRAMES [SPEED]
//
// centre: the centre cursor from the plain start, what a window nobody steers shows.
// autopilot: the autopilot as the programs run it, from the grown start of an unwatched run.
// centre-grown: the centre cursor from that grown start, to tell the steering from the start.
//
// A frame is flat when the standard deviation of its grey levels (0..255, sampled on every
// fourth pixel of every fourth row) is under 8: the display has 5 bits a channel, one step
// of which is 8.2 grey levels, so such a frame shows less than one step of variation, a
// single colour with at most a dither of its neighbour.
#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "image/pix16.h"
#include "platform/testgl/offscreen_gl.h"
#include "zoom/autopilot.h"
#include "zoom/zoomer.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr double kFlatDeviation = 8.0;

double GreyDeviation(const std::vector<uint8_t>& rgba) {
  double sum = 0, sum2 = 0, n = 0;
  for (int y = 0; y < kHeight; y += 4) {
    for (int x = 0; x < kWidth; x += 4) {
      const uint8_t* p = &rgba[(static_cast<size_t>(y) * kWidth + x) * 4];
      const double g = (2.0 * p[0] + 5.0 * p[1] + p[2]) / 8.0;
      sum += g;
      sum2 += g * g;
      n += 1;
    }
  }
  const double mean = sum / n;
  return std::sqrt(std::max(0.0, sum2 / n - mean * mean));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: autopilot_flat SEED centre|autopilot|centre-grown FRAMES [SPEED]\n");
    return 2;
  }
  const uint32_t seed = static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10));
  const bool pilotOn = std::strcmp(argv[2], "autopilot") == 0;
  const bool grownStart = pilotOn || std::strcmp(argv[2], "centre-grown") == 0;
  const long frames = std::strtol(argv[3], nullptr, 10);
  const uint32_t speed = argc > 4 ? static_cast<uint32_t>(std::atoi(argv[4])) : 2;
  OffscreenGL gl(kWidth, kHeight);
  if (!gl.ok()) {
    std::fprintf(stderr, "autopilot_flat: %s\n", gl.failure());
    return 1;
  }
  glViewport(0, 0, kWidth, kHeight);
  glEnable(GL_TEXTURE_2D);
  auto picture = std::make_unique<Pix16>();
  auto zoomer = std::make_unique<Zoomer>();
  picture->seed = seed;
  zoomer->SetImage(picture.get());
  if (!zoomer->Create(kWidth, kHeight, 768, 512)) return 1;
  zoomer->SetSpeed(speed);
  zoomer->SetSync(SyncMode::NONE);
  zoomer->window.width = kWidth;
  zoomer->window.height = kHeight;
  zoomer->window.cursorHeld = true;
  zoomer->window.heldCursor = {kWidth / 2, kHeight / 2};
  if (grownStart) zoomer->GrowStart(Zoomer::kGrownStartCycles);
  Autopilot pilot;

  std::vector<uint8_t> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
  long presented = 0, flat = 0, run = 0, longest = 0;
  // The same after the first frame that is not flat (until then the start is the same
  // frames under any steering), and the frames under twice the threshold, dull stretches.
  bool grown = false;
  long lateFlat = 0, lateRun = 0, lateLongest = 0, dull = 0, dullRun = 0, dullLongest = 0;
  std::vector<double> deviations;
  zoomer->window.presented = [&] {
    if (presented >= frames) return;
    ++presented;
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    const double deviation = GreyDeviation(rgba);
    if (deviation < kFlatDeviation) {
      ++flat;
      longest = std::max(longest, ++run);
    } else {
      run = 0;
      grown = true;
    }
    if (deviation < 2 * kFlatDeviation) {
      ++dull;
      dullLongest = std::max(dullLongest, ++dullRun);
    } else {
      dullRun = 0;
    }
    if (grown) {
      if (deviation < kFlatDeviation) {
        ++lateFlat;
        lateLongest = std::max(lateLongest, ++lateRun);
      } else {
        lateRun = 0;
      }
      deviations.push_back(deviation);
    }
  };
  const auto start = std::chrono::steady_clock::now();
  while (presented < frames) {
    // Either steering starts after three cycles into the centre, as in the window.
    if (zoomer->stripRow == 0 && pilotOn && zoomer->cycles >= 3) zoomer->window.autopilot = &pilot;
    zoomer->Frame();
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  zoomer->window.presented = nullptr;
  zoomer->window.autopilot = nullptr;
  std::sort(deviations.begin(), deviations.end());
  const double median = deviations.empty() ? 0.0 : deviations[deviations.size() / 2];
  std::printf("seed %u %-12s frames %ld: flat %ld (%.2f%%), longest flat run %ld frames;"
              " after the first frame that is not flat: flat %ld, longest run %ld;"
              " under 16: %ld (%.2f%%), longest run %ld; median deviation %.1f  [%.0f s]\n",
              seed, argv[2], presented, flat, 100.0 * flat / presented, longest, lateFlat,
              lateLongest, dull, 100.0 * dull / presented, dullLongest, median, seconds);
  zoomer->Destroy();
  return 0;
}
