#pragma once
// The renderer's progress line on standard error, rewritten in place at most four times a
// second and ended with a newline after the last frame. Quiet: nothing is written.

#include <chrono>

class Progress {
 public:
  Progress(bool quiet, int total);

  // `done` frames of the total are finished.
  void Update(int done);
  // Frames per second since the start.
  double Rate(int done) const;

 private:
  using Clock = std::chrono::steady_clock;

  bool quiet;
  int total;
  Clock::time_point start;
  Clock::time_point shown{};
};
