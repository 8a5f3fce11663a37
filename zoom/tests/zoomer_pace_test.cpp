// Frame pacing against the fake platform's scripted counter: the clock rate, the waits of
// CLOCK and CHRONO, what CHRONO measures and the statistics it feeds, and the swap interval.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "image/pix16.h"
#include "platform/fake/fake_control.h"
#include "platform/testgl/offscreen_gl.h"
#include "zoom/tests/fake_window.h"
#include "zoom/timer.h"
#include "zoom/zoomer.h"

namespace {

class PaceTest : public ::testing::Test {
 protected:
  void SetUp() override { fake::Reset(); }
  void TearDown() override { fake::Reset(); }
  Zoomer zoomer;
};

TEST_F(PaceTest, ClockRateIsTheTruncatedTicksPerFrame) {
  struct Case {
    int64_t frequency;
    float rate;
    uint32_t ticks;
  } cases[] = {
      {10000000, 60.0f, 166666},     // 166666.67: the fraction is dropped
      {10000000, 40.0f, 250000},
      {10000000, 7.0f, 1428571},
      {3579545, 60.0f, 59659},       // 59659.08
      {0x100000000LL + 600, 60.0f, 10},  // only the low 32 bits of the frequency count
      {10000000, 1e-9f, 4294967295u},  // longer than 2^32 ticks: the longest there is
  };
  for (const Case& c : cases) {
    fake::SetCounterFrequency(c.frequency);
    zoomer.SetClockRate(c.rate);
    EXPECT_EQ(zoomer.clockTicks, c.ticks) << c.frequency << " / " << c.rate;
  }
}

TEST_F(PaceTest, ClockRateRefusesRatesThatAreNotPositive) {
  EXPECT_EQ(zoomer.clockTicks, 10000u);
  for (float rate : {0.0f, -5.0f, -0.0f, std::numeric_limits<float>::quiet_NaN()}) {
    zoomer.SetClockRate(rate);
    EXPECT_EQ(zoomer.clockTicks, 10000u) << rate;
  }
  EXPECT_EQ(zoomer.sync, SyncMode::CHRONO) << "the rate does not change the mode";
}

TEST_F(PaceTest, ClockWaitsUntilClockTicksHavePassedSinceTheLastFrame) {
  zoomer.sync = SyncMode::CLOCK;
  zoomer.clockTicks = 1000;
  fake::SetCounterStepPerRead(300);
  struct Case {
    const char* what;
    int64_t last;     // start of the previous frame
    int64_t behind;   // how long ago that was when Pace begins
    int sleeps;
    uint32_t elapsed;
  } cases[] = {
      {"waits", 5000, 0, 4, 1200},  // 0, 300, 600 and 900 ticks are too early
      {"across a wrap of the low word", 0xFFFFFF00LL, 0, 4, 1200},
      {"late already", 5000, 2000, 0, 2000},
  };
  for (const Case& c : cases) {
    fake::SetCounter(c.last + c.behind);
    zoomer.lastTime = c.last;
    const int sleepsBefore = fake::CountCalls("Sleep");
    zoomer.Pace();
    EXPECT_EQ(fake::CountCalls("Sleep") - sleepsBefore, c.sleeps) << c.what;
    EXPECT_EQ(zoomer.elapsed, c.elapsed) << c.what;
    EXPECT_EQ(zoomer.now, c.last + c.elapsed) << c.what;
    EXPECT_EQ(zoomer.lastTime, zoomer.now) << c.what;
  }
}

TEST_F(PaceTest, NoneAndVblankNeverWait) {
  fake::SetCounterStepPerRead(1);
  for (SyncMode mode : {SyncMode::NONE, SyncMode::VBLANK}) {
    zoomer.sync = mode;
    zoomer.lastTime = fake::Counter();  // the counter does not move before it is read
    zoomer.Pace();
    EXPECT_EQ(fake::CountCalls("Sleep"), 0);
    EXPECT_EQ(zoomer.elapsed, 0u);
  }
}

std::vector<std::string> SwapIntervalCalls() {
  std::vector<std::string> intervals;
  for (const fake::Call& call : fake::Calls()) {
    if (call.name == "SwapInterval") intervals.push_back(call.args);
  }
  return intervals;
}

TEST_F(PaceTest, SetSyncSetsTheSwapIntervalAndResetsTheChronoPace) {
  zoomer.swapInterval =
      reinterpret_cast<PFNWGLSWAPINTERVALEXTPROC>(wglGetProcAddress("wglSwapIntervalEXT"));
  ASSERT_NE(zoomer.swapInterval, nullptr);
  zoomer.SetSync(SyncMode::VBLANK);
  EXPECT_EQ(fake::SwapInterval(), 1);
  zoomer.SetSync(SyncMode::CLOCK);
  zoomer.SetSync(SyncMode::VBLANK);
  zoomer.SetSync(SyncMode::NONE);
  zoomer.chronoTicks = 4321;
  zoomer.SetSync(SyncMode::CHRONO);
  EXPECT_EQ(SwapIntervalCalls(), (std::vector<std::string>{"1", "0", "1", "0", "0"}));
  EXPECT_EQ(zoomer.chronoTicks, 1000u) << "CHRONO starts again from its first pace";
  EXPECT_EQ(zoomer.sync, SyncMode::CHRONO);
  zoomer.chronoTicks = 4321;
  zoomer.SetSync(SyncMode::CLOCK);
  EXPECT_EQ(zoomer.chronoTicks, 4321u);

  // Without the extension's entry point nothing is called and VBLANK paces nothing.
  fake::ClearCalls();
  zoomer.swapInterval = nullptr;
  zoomer.SetSync(SyncMode::VBLANK);
  EXPECT_TRUE(SwapIntervalCalls().empty());
  EXPECT_EQ(zoomer.sync, SyncMode::VBLANK);
}

// Full cycles of a 768x512 picture (6 tiles) under CHRONO, with upload frames that take a
// known time each: the presented hook moves the counter on before the next frame starts.
class ChronoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    // The process-wide values as a 10 MHz counter gives them.
    counterFrequency = 10000000;
    secondsPerTick = SecondsPerTick(counterFrequency);
    ASSERT_TRUE(gl.ok());
    glViewport(0, 0, 64, 48);
    glEnable(GL_TEXTURE_2D);
    ASSERT_TRUE(window.Open(640, 480));
    zoomer.window = window.View();
    ASSERT_TRUE(zoomer.SetImage(&picture));
    ASSERT_TRUE(zoomer.Create(640, 480, 768, 512));
    zoomer.SetSpeed(4);
    zoomer.SetSync(SyncMode::CHRONO);
    fake::SetCounter(1000000);
    fake::SetCounterStepPerRead(1);
    fake::SetSleepAdvance(9);
    zoomer.window.presented = [this] { Presented(); };
  }
  void TearDown() override { fake::Reset(); }

  bool InLastStrip() const { return zoomer.stripRow == zoomer.halfHeight - zoomer.rowsPerStrip; }

  void Presented() {
    Frame f;
    f.start = zoomer.lastTime;
    f.upload = uploadsSeen > 0;
    f.sleeps = fake::CountCalls("Sleep") - sleepsBefore;
    sleepsBefore = fake::CountCalls("Sleep");
    frames.push_back(f);
    if (InLastStrip()) {
      // The frame before upload j (1..6) makes that upload's interval 1 + 1000 j ticks.
      ++uploadsSeen;
      if (uploadsSeen <= 6) fake::SetCounter(fake::Counter() + 1000 * uploadsSeen);
    }
  }

  void RunCycle() {
    uploadsSeen = 0;
    const uint32_t cycles = zoomer.cycles;
    while (zoomer.cycles == cycles) zoomer.Frame();
  }

  struct Frame {
    int64_t start;
    bool upload;
    int sleeps;
  };

  OffscreenGL gl{64, 48};
  FakeWindow window;
  Pix16 picture;
  Zoomer zoomer;
  std::vector<Frame> frames;
  int uploadsSeen = 0;
  int sleepsBefore = 0;
};

TEST_F(ChronoTest, UploadFramesAreMeasuredAndTheirMeanPacesTheNextCycle) {
  RunCycle();
  ASSERT_EQ(frames.size(), 38u);
  // Strip frames of the first cycle wait the starting 1000 ticks; the last strip's frame
  // and the uploads after it never wait.
  for (size_t k = 1; k < 31; ++k) {
    EXPECT_GE(frames[k].start - frames[k - 1].start, 1000) << "strip frame " << k;
    EXPECT_LT(frames[k].start - frames[k - 1].start, 1000 + 10) << "strip frame " << k;
  }
  for (size_t k = 31; k < 38; ++k) EXPECT_EQ(frames[k].sleeps, 0) << "frame " << k;
  // Samples 1001 .. 6001; the last strip's own frame is not one of them.
  EXPECT_EQ(zoomer.chronoTicks, (1001u + 2001 + 3001 + 4001 + 5001 + 6001) / 6);
  EXPECT_EQ(zoomer.minTicks, 1001u);
  EXPECT_EQ(zoomer.maxTicks, 6001u);
  EXPECT_FLOAT_EQ(zoomer.seconds, 1e-6f + 3501 * secondsPerTick);

  frames.clear();
  RunCycle();
  for (size_t k = 1; k < 31; ++k) {
    EXPECT_GE(frames[k].start - frames[k - 1].start, 3501) << "strip frame " << k;
    EXPECT_LT(frames[k].start - frames[k - 1].start, 3501 + 10) << "strip frame " << k;
  }
  EXPECT_EQ(zoomer.chronoTicks, 3501u) << "one new pace per cycle, from that cycle's samples";
  EXPECT_EQ(zoomer.measuredCycles, 2u);

  // A strip frame drops a measurement in progress.
  zoomer.Frame();
  EXPECT_EQ(zoomer.chronoCount, 0u);
  EXPECT_EQ(zoomer.chronoSum, 0u);
}

TEST_F(ChronoTest, StatisticsBlockCarriesTheMeasuredFigures) {
  FILE* log = std::tmpfile();
  ASSERT_NE(log, nullptr);
  zoomer.log = log;
  RunCycle();
  RunCycle();
  const float seconds = zoomer.seconds;
  zoomer.Destroy();
  char expected[256];
  std::snprintf(expected, sizeof expected,
                "Zoomer: pix 768x512 \n  2 cycles, %6.3f fps average, "
                "frame min %6.3f, max %6.3f msec \n\n",
                1.0 / (static_cast<double>(seconds) / 2),
                static_cast<double>(1001 * secondsPerTick * 1000.0f),
                static_cast<double>(6001 * secondsPerTick * 1000.0f));
  std::fflush(log);
  std::rewind(log);
  char text[256] = {};
  std::fread(text, 1, sizeof text - 1, log);
  std::fclose(log);
  zoomer.log = nullptr;
  EXPECT_STREQ(text, expected);
  // At 10 MHz: min 0.100 ms, max 0.600 ms, and about 2857 frames per second.
  EXPECT_NE(std::string(text).find("frame min  0.100, max  0.600 msec"), std::string::npos)
      << text;
}

TEST_F(ChronoTest, AverageRateCountsOnlyTheCyclesThatWereMeasured) {
  FILE* log = std::tmpfile();
  ASSERT_NE(log, nullptr);
  zoomer.log = log;
  RunCycle();  // measured: a mean upload frame of 3501 ticks
  zoomer.SetSync(SyncMode::NONE);
  RunCycle();  // not measured
  const float seconds = zoomer.seconds;
  zoomer.Destroy();
  char expected[256];
  std::snprintf(expected, sizeof expected,
                "Zoomer: pix 768x512 \n  2 cycles, %6.3f fps average, "
                "frame min %6.3f, max %6.3f msec \n\n",
                1.0 / static_cast<double>(seconds),
                static_cast<double>(1001 * secondsPerTick * 1000.0f),
                static_cast<double>(6001 * secondsPerTick * 1000.0f));
  std::fflush(log);
  std::rewind(log);
  char text[256] = {};
  std::fread(text, 1, sizeof text - 1, log);
  std::fclose(log);
  zoomer.log = nullptr;
  EXPECT_STREQ(text, expected);
  // 1 / (1e-6 + 3501 ticks of 100 ns): the unmeasured cycle does not halve the mean time.
  EXPECT_NE(std::string(text).find(" 2848.191 fps average"), std::string::npos) << text;
}

}  // namespace
