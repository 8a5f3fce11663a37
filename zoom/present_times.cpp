/*
 * Turns a stream of counter readings into frame rate and evenness figures. Create must succeed
 * before readings count; Presented then files the gap since the previous reading in a bin and
 * updates exact totals and extremes. Summarise reads both: rate and worst deviation come from the
 * exact values, median and 99 % deviation from the bins.
 */
#include "zoom/present_times.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>
#include <vector>

namespace {

constexpr size_t kBins = 10000;       // 10 us each: 100 ms
constexpr int64_t kBinsPerSecond = 100000;

}  // namespace

bool PresentTimes::Create(int64_t ticksPerSecond) {
  if (ticksPerSecond <= 0) return false;
  // A 10 MHz counter gives 100 ticks per bin. The floor of 1 keeps the divisor in Presented from
  // being zero on counters slower than 100 kHz, whose bins are then wider.
  binTicks = std::max<int64_t>(1, ticksPerSecond / kBinsPerSecond);
  ticksPerMs = static_cast<double>(ticksPerSecond) / 1000.0;
  bins.reset(new (std::nothrow) uint32_t[kBins]);
  Clear();
  return bins != nullptr;
}

void PresentTimes::Release() {
  bins.reset();
  Clear();
}

void PresentTimes::Clear() {
  if (bins) std::fill(bins.get(), bins.get() + kBins, 0u);
  havePrevious = false;
  count = 0;
  sumTicks = 0;
  shortest = UINT64_MAX;
  longest = 0;
}

void PresentTimes::Presented(int64_t now) {
  if (!bins) return;
  // A reading earlier than the previous one adds no interval but still becomes the new starting
  // point.
  if (havePrevious && now >= previous) {
    const uint64_t interval = static_cast<uint64_t>(now - previous);
    const size_t bin = std::min<uint64_t>(interval / static_cast<uint64_t>(binTicks), kBins - 1);
    bins[bin] += 1;
    count += 1;
    sumTicks += interval;
    shortest = std::min(shortest, interval);
    longest = std::max(longest, interval);
  }
  previous = now;
  havePrevious = true;
}

// The middle of a bin, but never outside the intervals really seen: the shortest and the
// longest are known exactly, which keeps the extremes (and the overflow bin) right.
double PresentTimes::BinCentre(size_t bin) const {
  // Needs at least one counted interval: after Clear, shortest exceeds longest, which std::clamp
  // does not allow.
  const double centre = (static_cast<double>(bin) + 0.5) * static_cast<double>(binTicks);
  return std::clamp(centre, static_cast<double>(shortest), static_cast<double>(longest));
}

bool PresentTimes::Summarise(double periodTicks, Summary* summary) const {
  if (count < 2 || sumTicks == 0) return false;
  Summary s;
  s.intervals = count;
  s.fps = count / (static_cast<double>(sumTicks) / (ticksPerMs * 1000.0));
  double median = 0;
  uint32_t seen = 0;
  for (size_t b = 0; b < kBins; ++b) {
    seen += bins[b];
    // Stops at the bin where half the intervals are covered; with four intervals, the one holding
    // the second smallest.
    if (2 * static_cast<uint64_t>(seen) >= count) {
      median = BinCentre(b);
      break;
    }
  }
  const double period = periodTicks > 0 ? periodTicks : median;
  // Deviations from the period, bin by bin, smallest first, until 99 % are covered.
  std::vector<std::pair<double, uint32_t>> deviations;
  for (size_t b = 0; b < kBins; ++b) {
    if (bins[b] != 0) deviations.emplace_back(std::fabs(BinCentre(b) - period), bins[b]);
  }
  std::sort(deviations.begin(), deviations.end());
  // 99 % of the count, rounded up: 200 intervals need 198, but 10 need all 10.
  const uint64_t wanted = (99 * static_cast<uint64_t>(count) + 99) / 100;
  uint64_t covered = 0;
  double p99 = 0;
  for (const auto& [deviation, n] : deviations) {
    covered += n;
    p99 = deviation;
    if (covered >= wanted) break;
  }
  // The furthest interval from the period must be one of the two extremes.
  const double worst = std::max(std::fabs(static_cast<double>(longest) - period),
                                std::fabs(static_cast<double>(shortest) - period));
  s.medianMs = median / ticksPerMs;
  s.periodMs = period / ticksPerMs;
  s.p99DeviationMs = p99 / ticksPerMs;
  s.maxDeviationMs = worst / ticksPerMs;
  *summary = s;
  return true;
}
