// Frame pacing against the fake platform's scripted counter: the clock rate, the waits of
// CLOCK and CHRONO, what CHRONO measures and the statistics it feeds, and the swap interval.
#include <gtest/gtest.h>

#include <algorithm>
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

std::vector<int64_t> WaitDueCounts() {
  std::vector<int64_t> dues;
  for (const fake::Call& call : fake::Calls()) {
    if (call.name == "WaitForPerformanceCount") dues.push_back(std::stoll(call.args));
  }
  return dues;
}

// CLOCK at 60 Hz (166666 ticks) and CHRONO with a long pace, on a counter that moves only
// when slept on: the sleep wakes `lateness` ticks after the time asked for, and every Sleep(0)
// of the poll after it moves the counter 10 ticks on.
TEST_F(PaceTest, WaitsSleepUntilTheMarginBeforeTheDueTimeThenPoll) {
  struct Case {
    const char* what;
    SyncMode mode;
    uint32_t margin;    // wakeMargin before the frame
    int64_t behind;     // ticks since the previous frame began when Pace starts
    int64_t lateness;   // how late the sleep wakes
    bool sleeps;        // whether the platform wait is called at all
    int64_t wake;       // the due count it is called with, from the previous frame's start
    int64_t start;      // the new frame's start, from the previous frame's start
    uint32_t nextMargin;
  } cases[] = {
      // Wakes 3000 ticks late, 17000 before the due time; polls 1700 times to 166666.
      {"clock", SyncMode::CLOCK, 20000, 16666, 3000, true, 146666, 166666, 14312},
      {"chrono strip frame", SyncMode::CHRONO, 20000, 16666, 3000, true, 146666, 166666, 14312},
      // Woken after the due time: the frame starts then, and the margin covers it next time.
      {"late wake-up", SyncMode::CLOCK, 5000, 0, 8000, true, 161666, 169666, 14312},
      // Less than the margin to go: only the poll, which overshoots by less than one step.
      {"too close to sleep", SyncMode::CLOCK, 20000, 150000, 0, false, 0, 166670, 20000},
      {"already due", SyncMode::CLOCK, 20000, 200000, 0, false, 0, 200000, 20000},
  };
  for (const Case& c : cases) {
    fake::Reset();
    fake::SetSleepAdvance(10);
    fake::SetWaitLateness(c.lateness);
    Zoomer z;
    z.sync = c.mode;
    z.clockTicks = 166666;
    z.SetSync(c.mode);
    z.chronoTicks = 166666;
    z.halfHeight = 256;  // a strip frame: not the cycle's last strip
    z.rowsPerStrip = 2;
    z.wakeMargin = c.margin;
    z.latePeak = 10000;
    const int64_t previous = 1000000;
    z.lastTime = previous;
    fake::SetCounter(previous + c.behind);
    z.Pace();
    const std::vector<int64_t> dues = WaitDueCounts();
    ASSERT_EQ(dues.size(), c.sleeps ? 1u : 0u) << c.what;
    if (c.sleeps) {
      EXPECT_EQ(dues[0], previous + c.wake) << c.what;
    }
    EXPECT_EQ(z.lastTime, previous + c.start) << c.what;
    EXPECT_EQ(z.wakeMargin, c.nextMargin) << c.what;
  }
}

// Wake-ups that are always 3000 ticks late shrink the margin from its start to 1.5 times
// that and 250 ticks, and every frame still starts exactly on its due time.
TEST_F(PaceTest, TheMarginFollowsHowLateTheSleepsWake) {
  fake::SetSleepAdvance(1);
  fake::SetWaitLateness(3000);
  zoomer.sync = SyncMode::CLOCK;
  zoomer.clockTicks = 166666;
  fake::SetCounter(5000000);
  zoomer.lastTime = 5000000;
  for (int k = 1; k <= 60; ++k) {
    zoomer.Pace();
    ASSERT_EQ(zoomer.lastTime, 5000000 + k * 166666LL) << "frame " << k;
  }
  EXPECT_EQ(zoomer.wakeMargin, 4750u);
  EXPECT_EQ(WaitDueCounts().size(), 60u);
  // The last frame slept to 4750 ticks before its due time and polled 1750 ticks.
  EXPECT_EQ(WaitDueCounts().back(), 5000000 + 60 * 166666LL - 4750);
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
      // The frame before upload j (1..6) makes that upload's interval 2 + 1000 j ticks: the
      // counter is read once at the frame's start and once at its present.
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
  // Samples 1002 .. 6002; the last strip's own frame is not one of them.
  EXPECT_EQ(zoomer.chronoTicks, (1002u + 2002 + 3002 + 4002 + 5002 + 6002) / 6);
  EXPECT_EQ(zoomer.minTicks, 1002u);
  EXPECT_EQ(zoomer.maxTicks, 6002u);
  EXPECT_FLOAT_EQ(zoomer.seconds, 1e-6f + 3502 * secondsPerTick);

  frames.clear();
  RunCycle();
  for (size_t k = 1; k < 31; ++k) {
    EXPECT_GE(frames[k].start - frames[k - 1].start, 3502) << "strip frame " << k;
    EXPECT_LT(frames[k].start - frames[k - 1].start, 3502 + 10) << "strip frame " << k;
  }
  EXPECT_EQ(zoomer.chronoTicks, 3502u) << "one new pace per cycle, from that cycle's samples";
  EXPECT_EQ(zoomer.measuredCycles, 2u);

  // A strip frame drops a measurement in progress.
  zoomer.Frame();
  EXPECT_EQ(zoomer.chronoCount, 0u);
  EXPECT_EQ(zoomer.chronoSum, 0u);
}

std::string ReadBlock(FILE* log) {
  std::fflush(log);
  std::rewind(log);
  char text[1024] = {};
  std::fread(text, 1, sizeof text - 1, log);
  std::fclose(log);
  return text;
}

// The block is the picture line and the CHRONO line, then a blank line, and nothing more.
void ExpectChronoBlock(const std::string& text, const std::string& chronoLines) {
  EXPECT_EQ(text, chronoLines + "\n");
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
                "frame min %6.3f, max %6.3f msec \n",
                1.0 / (static_cast<double>(seconds) / 2),
                static_cast<double>(1002 * secondsPerTick * 1000.0f),
                static_cast<double>(6002 * secondsPerTick * 1000.0f));
  const std::string text = ReadBlock(log);
  zoomer.log = nullptr;
  ExpectChronoBlock(text, expected);
  // At 10 MHz: min 0.100 ms, max 0.600 ms, and about 2857 frames per second.
  EXPECT_NE(text.find("frame min  0.100, max  0.600 msec"), std::string::npos) << text;
}

TEST_F(ChronoTest, AverageRateCountsOnlyTheCyclesThatWereMeasured) {
  FILE* log = std::tmpfile();
  ASSERT_NE(log, nullptr);
  zoomer.log = log;
  RunCycle();  // measured: a mean upload frame of 3502 ticks
  zoomer.SetSync(SyncMode::NONE);
  RunCycle();  // not measured
  const float seconds = zoomer.seconds;
  zoomer.Destroy();
  char expected[256];
  std::snprintf(expected, sizeof expected,
                "Zoomer: pix 768x512 \n  2 cycles, %6.3f fps average, "
                "frame min %6.3f, max %6.3f msec \n",
                1.0 / static_cast<double>(seconds),
                static_cast<double>(1002 * secondsPerTick * 1000.0f),
                static_cast<double>(6002 * secondsPerTick * 1000.0f));
  const std::string text = ReadBlock(log);
  zoomer.log = nullptr;
  ExpectChronoBlock(text, expected);
  // 1 / (1e-6 + 3502 ticks of 100 ns): the unmeasured cycle does not halve the mean time.
  EXPECT_NE(text.find(" 2847.380 fps average"), std::string::npos) << text;
}

}  // namespace

namespace {

// Whole frames of a real engine whose presents come at scripted intervals: each presented
// frame moves the counter on by the next scripted step, so the interval between present k
// and k + 1 is step k (the pacing adds to it only where it waits). After the script the
// presents are no longer timed.
class PresentFiguresTest : public ChronoTest {
 protected:
  std::string Run(SyncMode mode, const std::vector<int64_t>& steps, bool frameTimes = true) {
    zoomer.frameTimes = frameTimes;
    zoomer.SetSync(mode);
    zoomer.clockTicks = 166666;
    fake::SetCounterStepPerRead(0);
    fake::SetSleepAdvance(1);
    size_t next = 0;
    zoomer.window.presented = [&] {
      if (next < steps.size()) {
        fake::SetCounter(fake::Counter() + steps[next++]);
      } else {
        zoomer.BreakTiming();
      }
    };
    while (next < steps.size() && zoomer.Built()) zoomer.Frame();
    cyclesRun = zoomer.cycles;
    FILE* log = std::tmpfile();
    zoomer.log = log;
    zoomer.Destroy();
    zoomer.log = nullptr;
    const std::string text = ReadBlock(log);
    whole = text;
    const size_t presents = text.find("  presents: ");
    return presents == std::string::npos ? text : text.substr(presents);
  }

  std::string whole;  // the whole of what the last Run wrote
  uint32_t cyclesRun = 0;
};

std::vector<int64_t> Steps(std::initializer_list<std::pair<int, int64_t>> runs) {
  std::vector<int64_t> steps;
  for (const auto& [count, ticks] : runs) steps.insert(steps.end(), count, ticks);
  return steps;
}

// The statistics block alone unless the present times are asked for; then they follow it,
// with a blank line of their own.
TEST_F(PresentFiguresTest, FollowTheBlockOnlyWhenAskedFor) {
  const std::vector<int64_t> steps = Steps({{200, 160050}});
  for (const bool asked : {false, true}) {
    SCOPED_TRACE(asked ? "asked for" : "not asked for");
    // Each run ends with the engine torn down and its block written.
    ASSERT_TRUE(zoomer.Create(640, 480, 768, 512));
    zoomer.SetSpeed(4);
    const std::string presents = Run(SyncMode::NONE, steps, asked);
    const std::string block = "Zoomer: pix 768x512 \n  " + std::to_string(cyclesRun) +
                              " cycles, no upload frame timing was measured \n\n";
    if (!asked) {
      EXPECT_EQ(whole, block);
      continue;
    }
    EXPECT_EQ(whole, block + presents);
    EXPECT_EQ(presents.rfind("  presents: ", 0), 0u) << presents;
    EXPECT_NE(presents.find(" intervals, 62.480 fps, interval p50 16.005 msec \n"
                            "  deviation from 16.005 msec: p99  0.000, max  0.000 msec \n\n"),
              std::string::npos) << presents;
  }
}

TEST_F(PresentFiguresTest, UnpacedFramesDeviateFromTheirMedian) {
  // 200 intervals of 16.005 ms, but two of 16.305, one of 17.005 and one of 14.005: the
  // 99th percentile of the deviation is 0.3 ms, the worst 2 ms; 3.2006 s for 200 frames.
  const std::vector<int64_t> steps =
      Steps({{100, 160050}, {2, 163050}, {50, 160050}, {1, 170050}, {1, 140050}, {47, 160050}});
  EXPECT_EQ(Run(SyncMode::NONE, steps),
            "  presents: 200 intervals, 62.488 fps, interval p50 16.005 msec \n"
            "  deviation from 16.005 msec: p99  0.300, max  2.000 msec \n\n");
}

TEST_F(PresentFiguresTest, ClockFramesDeviateFromTheClockPeriod) {
  // Frames that take no time start on the 166666-tick clock; two take 0.3 ms too long and
  // one 1 ms: the frame after each starts on time again. Percentiles come from 10 us bins:
  // 16.9666 ms counts as its bin's middle, 16.965, 0.298 from the period.
  const std::vector<int64_t> steps =
      Steps({{60, 0}, {1, 169666}, {60, 0}, {1, 169666}, {30, 0}, {1, 176666}, {48, 0}});
  EXPECT_EQ(Run(SyncMode::CLOCK, steps),
            "  presents: 200 intervals, 59.971 fps, interval p50 16.667 msec \n"
            "  deviation from 16.667 msec: p99  0.298, max  1.000 msec \n\n");
}

TEST_F(PresentFiguresTest, PausesAreLeftOutOfTheIntervals) {
  // The same unpaced run with a break after the 100th present and a second-long gap.
  std::vector<int64_t> steps = Steps({{100, 160050}, {1, 10000000}, {100, 160050}});
  zoomer.window.presented = nullptr;
  const int breakAt = 100;
  int presents = 0;
  zoomer.frameTimes = true;
  zoomer.SetSync(SyncMode::NONE);
  fake::SetCounterStepPerRead(0);
  size_t next = 0;
  zoomer.window.presented = [&] {
    if (++presents == breakAt + 1) zoomer.BreakTiming();
    if (next < steps.size()) fake::SetCounter(fake::Counter() + steps[next++]);
    else zoomer.BreakTiming();
  };
  while (next < steps.size()) zoomer.Frame();
  FILE* log = std::tmpfile();
  zoomer.log = log;
  zoomer.Destroy();
  zoomer.log = nullptr;
  const std::string text = ReadBlock(log);
  EXPECT_NE(text.find("  presents: 199 intervals, 62.480 fps, interval p50 16.005 msec \n"
                      "  deviation from 16.005 msec: p99  0.000, max  0.000 msec \n\n"),
            std::string::npos)
      << text;
}

}  // namespace
