#pragma once
// The intervals between presented frames, for the statistics of a build: how many frames
// were shown, at what rate, and how evenly. Intervals are kept as a histogram of 10 us bins
// (100 ms of them; longer ones share the last bin, with the longest kept exactly), so a run
// of any length takes the same memory.

#include <cstdint>
#include <memory>

class PresentTimes {
 public:
  // Makes room for the histogram, for a counter of the given ticks per second; empty.
  bool Create(int64_t ticksPerSecond);
  void Release();
  // Forgets every interval; the next present starts a new one.
  void Clear();

  // A frame was presented at this counter reading.
  void Presented(int64_t count);
  // Frames stopped for a while (paused, in the background, a menu or a box open): the
  // interval up to the next present is no frame interval and is not counted.
  void Break() { havePrevious = false; }

  struct Summary {
    uint32_t intervals = 0;  // counted intervals (frames shown after the first of a run)
    double fps = 0;          // intervals per second of counted time
    double medianMs = 0;     // median interval
    double periodMs = 0;     // what the deviations are taken from
    double p99DeviationMs = 0;
    double maxDeviationMs = 0;
  };
  // The figures, with deviations from periodTicks, or from the median when that is 0. False
  // when fewer than two intervals were counted, or no time passed over them.
  bool Summarise(double periodTicks, Summary* summary) const;

  uint32_t Intervals() const { return count; }

 private:
  double BinCentre(size_t bin) const;

  std::unique_ptr<uint32_t[]> bins;
  int64_t binTicks = 1;
  double ticksPerMs = 1;
  int64_t previous = 0;
  bool havePrevious = false;
  uint32_t count = 0;
  uint64_t sumTicks = 0;
  uint64_t shortest = UINT64_MAX;
  uint64_t longest = 0;
};
