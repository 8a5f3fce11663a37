// A whole 1280x1024 picture cycle (all 512 window rows expanded in strips of 8, each strip
// converted for display) on the plain and the vector path, the expansion and the conversion
// alone, and a memcpy of the bytes a cycle writes (1280x1024 HSV words and 1280x1024 display
// words). BM_Summary times a plain cycle, a vector cycle and the memcpy side by side in every
// iteration and reports the speed-up of the vector path over the plain one and the vector
// cycle's time in memcpys.
#include <benchmark/benchmark.h>

#include <immintrin.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "bench/common/cycle.h"
#include "image/expand_dispatch.h"
#include "image/pix16.h"

namespace {

using namespace bench;

// Selects a path for one benchmark; false (after SkipWithError) where it is missing.
bool Use(benchmark::State& state, RowPath path) {
  if (UseRowPath(path)) return true;
  state.SkipWithError("this processor lacks the vector path");
  return false;
}

void BM_Cycle(benchmark::State& state, RowPath path) {
  if (!Use(state, path)) return;
  auto pix = GrownPicture();
  for (auto _ : state) Cycle(*pix);
  state.SetItemsProcessed(state.iterations() * kSourcePixels);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kCycleBytes));
}
BENCHMARK_CAPTURE(BM_Cycle, plain, RowPath::kPlain)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Cycle, avx2, RowPath::kAvx2)->Unit(benchmark::kMillisecond);

void BM_ExpandOnly(benchmark::State& state, RowPath path) {
  if (!Use(state, path)) return;
  auto pix = GrownPicture();
  for (auto _ : state) ExpandWhole(*pix);
  state.SetItemsProcessed(state.iterations() * kSourcePixels);
}
BENCHMARK_CAPTURE(BM_ExpandOnly, plain, RowPath::kPlain)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ExpandOnly, avx2, RowPath::kAvx2)->Unit(benchmark::kMillisecond);

// The conversion is the same on both paths: plain table lookups, eight pixels a round.
void BM_ConvertAll(benchmark::State& state) {
  auto pix = GrownPicture();
  for (auto _ : state) {
    pix->ConvertAll();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t{kWidth} * kHeight);
}
BENCHMARK(BM_ConvertAll)->Unit(benchmark::kMillisecond);

// Alternatives measured and left out. One pixel a round: as fast as eight where the loop
// happens to sit well in the instruction fetch, much slower where it does not.
[[gnu::noinline]] void ConvertByPixel(const uint16_t* from, uint16_t* to, size_t count,
                                      const ColorTable& table) {
  for (size_t x = 0; x < count; ++x) to[x] = table.entry[from[x]];
}

void BM_ConvertAllByPixel(benchmark::State& state) {
  auto pix = GrownPicture();
  auto* to = reinterpret_cast<uint16_t*>(pix->Display().pixels);
  for (auto _ : state) {
    ConvertByPixel(pix->next, to, size_t{kWidth} * kHeight, pix->colorTable);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t{kWidth} * kHeight);
}
BENCHMARK(BM_ConvertAllByPixel)->Unit(benchmark::kMillisecond);

#if defined(__x86_64__)
// AVX2 gathers of the aligned 32-bit word
// holding each 16-bit entry, eight pixels at a time.
[[gnu::target("avx2")]] void ConvertByGather(const uint16_t* from, uint16_t* to, size_t count,
                                             const ColorTable& table) {
  const int* words = reinterpret_cast<const int*>(table.entry);
  for (size_t x = 0; x + 8 <= count; x += 8) {
    const __m256i index =
        _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x)));
    __m256i word = _mm256_i32gather_epi32(words, _mm256_srli_epi32(index, 1), 4);
    const __m256i shift = _mm256_slli_epi32(_mm256_and_si256(index, _mm256_set1_epi32(1)), 4);
    word = _mm256_and_si256(_mm256_srlv_epi32(word, shift), _mm256_set1_epi32(0xFFFF));
    const __m128i packed =
        _mm_packus_epi32(_mm256_castsi256_si128(word), _mm256_extracti128_si256(word, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), packed);
  }
}

void BM_ConvertAllByGather(benchmark::State& state) {
  if (!ProcessorHasAvx2()) {
    state.SkipWithError("this processor has no AVX2");
    return;
  }
  auto pix = GrownPicture();
  auto* to = reinterpret_cast<uint16_t*>(pix->Display().pixels);
  for (auto _ : state) {
    ConvertByGather(pix->next, to, size_t{kWidth} * kHeight, pix->colorTable);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t{kWidth} * kHeight);
}
BENCHMARK(BM_ConvertAllByGather)->Unit(benchmark::kMillisecond);
#endif

void BM_MemcpyCycleOutput(benchmark::State& state) {
  CopyBuffers buffers;
  for (auto _ : state) buffers.Copy();
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kCycleBytes));
}
BENCHMARK(BM_MemcpyCycleOutput)->Unit(benchmark::kMillisecond);

template <typename Work>
double Seconds(Work&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// Every iteration: one plain cycle, then a vector cycle and a memcpy, each run twice and
// timed the second time (with its own data in the caches, as in a run of cycles); the
// counters are from the medians. Sharing the caches with two pictures, the memcpy here is
// slower than in BM_MemcpyCycleOutput, which copies nothing else; vector_over_memcpy is
// against this one, and BM_Cycle/avx2 over BM_MemcpyCycleOutput is the stricter ratio.
void BM_Summary(benchmark::State& state) {
  if (!ProcessorHasAvx2()) {
    state.SkipWithError("this processor lacks the vector path");
    return;
  }
  auto plainPix = GrownPicture();
  auto vectorPix = GrownPicture();
  CopyBuffers buffers;
  std::vector<double> plain, vector, copy;
  for (auto _ : state) {
    UseRowPath(RowPath::kPlain);
    plain.push_back(Seconds([&] { Cycle(*plainPix); }));
    UseRowPath(RowPath::kAvx2);
    Cycle(*vectorPix);
    vector.push_back(Seconds([&] { Cycle(*vectorPix); }));
    buffers.Copy();
    copy.push_back(Seconds([&] { buffers.Copy(); }));
  }
  const double p = Median(plain), v = Median(vector), c = Median(copy);
  state.counters["plain_px_per_s"] = kSourcePixels / p;
  state.counters["vector_px_per_s"] = kSourcePixels / v;
  state.counters["plain_ms"] = p * 1e3;
  state.counters["vector_ms"] = v * 1e3;
  state.counters["memcpy_ms"] = c * 1e3;
  state.counters["speedup"] = p / v;
  state.counters["vector_over_memcpy"] = v / c;
}
BENCHMARK(BM_Summary)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
