#pragma once
// What the synthesis benchmarks drive: a grown 1280x1024 picture and one cycle of it as the
// zoom runs it at its fastest (all 512 window rows expanded in strips of 8, each strip
// converted for display), and a copy of the bytes a cycle writes (1280x1024 HSV words and
// 1280x1024 display words) to set it against.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "image/pix16.h"

namespace bench {

constexpr uint32_t kWidth = 1280;
constexpr uint32_t kHeight = 1024;
constexpr uint32_t kStrip = 8;
// A cycle is counted in source pixels: 640 x 512.
constexpr int64_t kSourcePixels = int64_t{kWidth / 2} * (kHeight / 2);
constexpr size_t kCycleBytes = size_t{kWidth} * kHeight * 2 * 2;

// A picture after enough cycles for structure to cover it, with the levels moving.
inline std::unique_ptr<Pix16> GrownPicture() {
  auto pix = std::make_unique<Pix16>();
  pix->SetSize(kWidth, kHeight);
  pix->seed = 7;
  pix->Fill(Pix16::FILL_CENTRE);
  pix->SetCyclePeriods(3, 5, 7);
  pix->ConvertAll();
  for (uint32_t c = 0; c < 14; ++c) {
    pix->SetFocus(kWidth / 4, kHeight / 4);
    if (c >= 10) pix->StepCycle();
    pix->Swap();
    pix->Expand(0, kHeight / 2 - 1);
  }
  return pix;
}

inline void Cycle(Pix16& pix) {
  pix.SetFocus(kWidth / 4, kHeight / 4);
  pix.StepCycle();
  pix.Swap();
  for (uint32_t a = 0; a < kHeight / 2; a += kStrip) {
    pix.Expand(a, a + kStrip - 1);
    pix.ConvertRows(2 * a, 2 * (a + kStrip) - 1);
  }
  benchmark::DoNotOptimize(pix.next);
  benchmark::ClobberMemory();
}

// The expansion of the whole picture in one call, without the conversion.
inline void ExpandWhole(Pix16& pix) {
  pix.Swap();
  pix.Expand(0, kHeight / 2 - 1);
  benchmark::ClobberMemory();
}

struct CopyBuffers {
  std::vector<uint8_t> from = std::vector<uint8_t>(kCycleBytes, 1);
  std::vector<uint8_t> to = std::vector<uint8_t>(kCycleBytes, 0);
  void Copy() {
    std::memcpy(to.data(), from.data(), kCycleBytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
};

}  // namespace bench
