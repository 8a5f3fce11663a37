// The cost of the synthesis at the largest detail, 1280x1024. A cycle expands all 512
// window rows in strips of 8 (the zoom's fastest speed) with each strip's conversion, and
// is counted in source pixels (640 x 512 a cycle). The memcpy moves the bytes one cycle
// writes (the HSV picture and the display picture) once, for a ratio.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "image/color_table.h"
#include "image/expand_row.h"
#include "image/pix16.h"

namespace {

constexpr uint32_t kWidth = 1280;
constexpr uint32_t kHeight = 1024;
constexpr uint32_t kStrip = 8;

// A picture after enough cycles for structure to cover it, with the levels moving.
std::unique_ptr<Pix16> GrownPicture() {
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

void Cycle(Pix16& pix) {
  pix.SetFocus(kWidth / 4, kHeight / 4);
  pix.StepCycle();
  pix.Swap();
  for (uint32_t a = 0; a < kHeight / 2; a += kStrip) {
    pix.Expand(a, a + kStrip - 1);
    pix.ConvertRows(2 * a, 2 * (a + kStrip) - 1);
  }
}

void BM_Cycle1280x1024(benchmark::State& state) {
  auto pix = GrownPicture();
  for (auto _ : state) {
    Cycle(*pix);
    benchmark::DoNotOptimize(pix->next);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * (kWidth / 2) * (kHeight / 2));
  state.SetBytesProcessed(state.iterations() * int64_t{kWidth} * kHeight * 4);
}
BENCHMARK(BM_Cycle1280x1024)->Unit(benchmark::kMillisecond);

// The expansion alone, through the plain row function.
void BM_ExpandOnly1280x1024(benchmark::State& state) {
  auto pix = GrownPicture();
  for (auto _ : state) {
    pix->Swap();
    pix->Expand(0, kHeight / 2 - 1);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * (kWidth / 2) * (kHeight / 2));
}
BENCHMARK(BM_ExpandOnly1280x1024)->Unit(benchmark::kMillisecond);

void BM_ConvertAll1280x1024(benchmark::State& state) {
  auto pix = GrownPicture();
  for (auto _ : state) {
    pix->ConvertAll();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_ConvertAll1280x1024)->Unit(benchmark::kMillisecond);

void BM_ColorTableBuild(benchmark::State& state) {
  auto table = std::make_unique<ColorTable>();
  for (auto _ : state) {
    table->Build();
    benchmark::DoNotOptimize(table->entry);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * ColorTable::kEntries);
}
BENCHMARK(BM_ColorTableBuild)->Unit(benchmark::kMicrosecond);

// Seed + fill of the start picture (the fill reseeds), for each fill type.
void BM_SeedFill1280x1024(benchmark::State& state) {
  auto pix = std::make_unique<Pix16>();
  pix->SetSize(kWidth, kHeight);
  const int type = static_cast<int>(state.range(0));
  for (auto _ : state) {
    pix->Fill(type);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_SeedFill1280x1024)
    ->Arg(Pix16::FILL_FLAT)
    ->Arg(Pix16::FILL_CENTRE)
    ->Arg(Pix16::FILL_NOISE)
    ->Unit(benchmark::kMicrosecond);

// One copy of what a cycle writes: 1280x1024 HSV words and 1280x1024 display words.
void BM_MemcpyCycleOutput(benchmark::State& state) {
  const size_t bytes = size_t{kWidth} * kHeight * 2 * 2;
  std::vector<uint8_t> from(bytes, 1), to(bytes, 0);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_MemcpyCycleOutput)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
