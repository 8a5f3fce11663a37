// The cost of the synthesis at the largest detail, 1280x1024. A cycle expands all 512
// window rows in strips of 8 (the zoom's fastest speed) with each strip's conversion, and
// is counted in source pixels (640 x 512 a cycle). The memcpy moves the bytes one cycle
// writes (the HSV picture and the display picture) once, for a ratio.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/common/cycle.h"
#include "image/color_table.h"
#include "image/expand_row.h"
#include "image/pix16.h"

namespace {

using namespace bench;

void BM_Cycle1280x1024(benchmark::State& state) {
  auto pix = GrownPicture();
  for (auto _ : state) Cycle(*pix);
  state.SetItemsProcessed(state.iterations() * kSourcePixels);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kCycleBytes));
}
BENCHMARK(BM_Cycle1280x1024)->Unit(benchmark::kMillisecond);

// The expansion alone, through the plain row function.
void BM_ExpandOnly1280x1024(benchmark::State& state) {
  auto pix = GrownPicture();
  for (auto _ : state) ExpandWhole(*pix);
  state.SetItemsProcessed(state.iterations() * kSourcePixels);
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
  CopyBuffers buffers;
  for (auto _ : state) buffers.Copy();
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kCycleBytes));
}
BENCHMARK(BM_MemcpyCycleOutput)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
