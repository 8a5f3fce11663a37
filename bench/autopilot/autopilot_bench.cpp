// The autopilot's choice at a cycle start beside the synthesis of one whole cycle at the
// largest detail (1280x1024, all 512 window rows expanded and converted): the choice must
// be a small fraction of it.
#include <benchmark/benchmark.h>

#include "bench/common/cycle.h"
#include "zoom/autopilot.h"

namespace {

using namespace bench;

// One choice of the next focus per iteration, for a 640 x 480 window.
void RunChoices(benchmark::State& state, const Pix16& pix) {
  Autopilot pilot;
  for (auto _ : state) {
    const POINT cursor = pilot.NextCursor(pix, 640, 480);
    benchmark::DoNotOptimize(cursor);
  }
}

void BM_AutopilotChoice1280x1024(benchmark::State& state) { RunChoices(state, *GrownPicture()); }
BENCHMARK(BM_AutopilotChoice1280x1024)->Unit(benchmark::kMicrosecond);

void BM_AutopilotChoice768x512(benchmark::State& state) {
  auto pix = std::make_unique<Pix16>();
  pix->SetSize(768, 512);
  pix->seed = 7;
  pix->Fill(Pix16::FILL_NOISE);
  RunChoices(state, *pix);
}
BENCHMARK(BM_AutopilotChoice768x512)->Unit(benchmark::kMicrosecond);

void BM_Cycle1280x1024(benchmark::State& state) {
  auto pix = GrownPicture();
  for (auto _ : state) Cycle(*pix);
}
BENCHMARK(BM_Cycle1280x1024)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
