// The synthesis of one 1280x1024 cycle in the browser, as the native benchmark
// (bench/synthesis, BM_Cycle1280x1024) runs it: a grown picture, then whole cycles of 512
// window rows expanded in strips of 8, each strip converted for display. Prints the median
// and the best milliseconds per cycle to the page's console.
#include <emscripten.h>

#include <algorithm>
#include <cstdio>

#include "image/pix16.h"

namespace {

constexpr uint32_t kWidth = 1280;
constexpr uint32_t kHeight = 1024;
constexpr uint32_t kStrip = 8;
// Enough cycles (about a second) that a busy machine moves the median little.
constexpr int kCycles = 200;

void Grow(Pix16& pix) {
  pix.SetSize(kWidth, kHeight);
  pix.seed = 7;
  pix.Fill(Pix16::FILL_CENTRE);
  pix.SetCyclePeriods(3, 5, 7);
  pix.ConvertAll();
  for (uint32_t c = 0; c < 14; ++c) {
    pix.SetFocus(kWidth / 4, kHeight / 4);
    if (c >= 10) pix.StepCycle();
    pix.Swap();
    pix.Expand(0, kHeight / 2 - 1);
  }
}

void Cycle(Pix16& pix) {
  pix.SetFocus(kWidth / 4, kHeight / 4);
  pix.StepCycle();
  pix.Swap();
  for (uint32_t a = 0; a < kHeight / 2; a += kStrip) {
    pix.Expand(a, a + kStrip - 1);
    pix.ConvertRows(2 * a, 2 * (a + kStrip) - 1);
  }
}

}  // namespace

int main() {
  static Pix16 pix;
  Grow(pix);
  Cycle(pix);  // warm
  double ms[kCycles];
  for (double& m : ms) {
    const double start = emscripten_get_now();
    Cycle(pix);
    m = emscripten_get_now() - start;
  }
  std::sort(ms, ms + kCycles);
  std::printf("cycle 1280x1024: median %.2f ms, best %.2f ms over %d cycles\n", ms[kCycles / 2],
              ms[0], kCycles);
  // Its two parts apart: the expansion of the whole window, and the display conversion.
  double expand[kCycles], convert[kCycles];
  for (int i = 0; i < kCycles; ++i) {
    pix.SetFocus(kWidth / 4, kHeight / 4);
    pix.Swap();
    double start = emscripten_get_now();
    pix.Expand(0, kHeight / 2 - 1);
    expand[i] = emscripten_get_now() - start;
    start = emscripten_get_now();
    pix.ConvertRows(0, kHeight - 1);
    convert[i] = emscripten_get_now() - start;
  }
  std::sort(expand, expand + kCycles);
  std::sort(convert, convert + kCycles);
  std::printf("expansion alone: median %.2f ms; display conversion alone: median %.2f ms\n",
              expand[kCycles / 2], convert[kCycles / 2]);
  EM_ASM({ document.title = 'done'; });
  return 0;
}
