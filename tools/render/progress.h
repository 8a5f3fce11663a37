#pragma once
// The renderer's progress line on standard error: frames done of the total, frames per
// second since the start and the time left at that rate, rewritten in place at most four
// times a second and ended with a newline after the last frame. Quiet: nothing is written.

#include <chrono>
#include <cstdio>
#include <string>

class Progress {
 public:
  using Clock = std::chrono::steady_clock;

  Progress(bool quiet, int total, FILE* out = stderr);
  Progress(bool quiet, int total, FILE* out, Clock::time_point start);

  // `done` frames of the total are finished.
  void Update(int done) { Update(done, Clock::now()); }
  void Update(int done, Clock::time_point now);

  // The run was asked to end after `done` frames: the line shows them, says "stopped" where
  // the time left stood, and is ended.
  void Stopped(int done) { Stopped(done, Clock::now()); }
  void Stopped(int done, Clock::time_point now);

  // The words of the line after `seconds` since the start: "1200/3600 frames, 41.3 fps,
  // 58 s left".
  static std::string Line(int done, int total, double seconds);

 private:
  void Show(const std::string& line);

  bool quiet;
  int total;
  FILE* out;
  Clock::time_point start;
  bool shownOnce = false;
  Clock::time_point shown{};
  size_t shownLength = 0;
};
