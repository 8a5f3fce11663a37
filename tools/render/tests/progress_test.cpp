// The renderer's progress line: its words, how often it is rewritten, its end when a run is
// stopped, and that --quiet silences it. Fed its clock, written to a memory stream.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/render/progress.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

TEST(ProgressLine, FramesRateAndTimeLeft) {
  struct Case {
    int done, total;
    double seconds;
    const char* line;
  } cases[] = {
      {1200, 3600, 1200 / 41.3, "1200/3600 frames, 41.3 fps, 58 s left"},
      {10, 100, 1.0, "10/100 frames, 10.0 fps, 9 s left"},
      {100, 1000, 10.0, "100/1000 frames, 10.0 fps, 90 s left"},
      {100, 1600, 10.0, "100/1600 frames, 10.0 fps, 2 min 30 s left"},
      {50, 1000, 1.0, "50/1000 frames, 50.0 fps, 19 s left"},
      {60, 36060, 60.0, "60/36060 frames, 1.0 fps, 10 h 0 min left"},
      {300, 3000, 30.0, "300/3000 frames, 10.0 fps, 4 min 30 s left"},
      {12, 1000000, 3.0, "12/1000000 frames, 4.0 fps, 69 h 26 min left"},
      {5, 5, 0.5, "5/5 frames, 10.0 fps, 0 s left"},
      {0, 5, 0.0, "0/5 frames, 0.0 fps"},  // no rate yet, no time left
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Progress::Line(c.done, c.total, c.seconds), c.line);
  }
}

struct Captured {
  char* text = nullptr;
  size_t size = 0;
  FILE* stream = open_memstream(&text, &size);
  ~Captured() {
    if (stream != nullptr) std::fclose(stream);
    std::free(text);
  }
  std::string Text() {
    std::fflush(stream);
    return std::string(text, size);
  }
};

TEST(ProgressLine, RewrittenAtMostFourTimesASecondAndAlwaysAtTheEnd) {
  Captured out;
  ASSERT_NE(out.stream, nullptr);
  const Progress::Clock::time_point start{};
  Progress progress(false, 2000, out.stream, start);
  progress.Update(1, start + milliseconds(100));     // the first is shown at once
  progress.Update(2, start + milliseconds(200));     // too soon
  progress.Update(3, start + milliseconds(349));     // too soon
  progress.Update(40, start + milliseconds(400));    // a quarter second on
  progress.Update(1999, start + milliseconds(500));  // too soon
  progress.Update(2000, start + milliseconds(510));  // the last always, with its newline
  EXPECT_EQ(out.Text(),
            "\rzoomscape-render: 1/2000 frames, 10.0 fps, 3 min 20 s left"
            // Padded over what the longer line before would leave.
            "\rzoomscape-render: 40/2000 frames, 100.0 fps, 20 s left    "
            "\rzoomscape-render: 2000/2000 frames, 3921.6 fps, 0 s left\n");

  Captured quiet;
  Progress silent(true, 10, quiet.stream, start);
  for (int done = 1; done <= 10; ++done) silent.Update(done, start + seconds(done));
  EXPECT_EQ(quiet.Text(), "");
}

// Stopped by a request to end: the frames done, the rate, "stopped" where the time left
// stood, padded over the longer line before and ended; nothing when quiet.
TEST(ProgressLine, AStoppedRunSaysWhereItStopped) {
  Captured out;
  ASSERT_NE(out.stream, nullptr);
  const Progress::Clock::time_point start{};
  Progress progress(false, 3000, out.stream, start);
  progress.Update(100, start + seconds(10));
  progress.Stopped(104, start + milliseconds(10400));
  EXPECT_EQ(out.Text(),
            "\rzoomscape-render: 100/3000 frames, 10.0 fps, 4 min 50 s left"
            "\rzoomscape-render: 104/3000 frames, 10.0 fps, stopped        \n");

  Captured quiet;
  Progress silent(true, 10, quiet.stream, start);
  silent.Stopped(3, start + seconds(1));
  EXPECT_EQ(quiet.Text(), "");
}

}  // namespace
