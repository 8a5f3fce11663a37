// The engine's hooks for recording and playing back a flight, on a real OpenGL context with
// the fake platform's cursor: where in the cycle each one is called, and that a focus given
// by the source steers the synthesis exactly as the cursor that gives the same focus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/pix16.h"
#include "platform/fake/fake_control.h"
#include "platform/testgl/offscreen_gl.h"
#include "zoom/tests/fake_window.h"
#include "zoom/zoomer.h"

namespace {

struct Point {
  int x, y;
};

// Client positions of a 640x480 window and the focus each gives on a 768x512 picture:
// fx = trunc((2x/640 - 1, clamped to +-0.5, + 0.5) * 384), likewise fy upward over 256,
// then clamped to 1..383 and 1..255.
struct Steer {
  Point cursor;
  int focusX, focusY;
};
// Three far apart, for seeing which focus a hook saw.
const Steer kMoves[] = {{{400, 300}, 288, 64}, {{200, 200}, 48, 170}, {{560, 40}, 383, 255}};
// A flight: at the centre while the speck grows, then small moves that keep it in view
// until it fills the picture.
const Steer kSteers[] = {
    {{320, 240}, 192, 128}, {{320, 240}, 192, 128}, {{320, 240}, 192, 128},
    {{320, 240}, 192, 128}, {{320, 240}, 192, 128}, {{320, 240}, 192, 128},
    {{321, 239}, 193, 129}, {{319, 241}, 190, 126}, {{322, 238}, 194, 130},
    {{318, 242}, 189, 125}, {{321, 240}, 193, 128}, {{320, 238}, 192, 130},
    {{319, 239}, 190, 129},
};
constexpr int kCycles = sizeof kSteers / sizeof kSteers[0];

class ZoomerHooksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    ASSERT_TRUE(gl.ok()) << "no off-screen OpenGL context";
    glViewport(0, 0, 64, 48);
    glEnable(GL_TEXTURE_2D);
    ASSERT_TRUE(window.Open(640, 480));
    zoomer.window = window.View();
    zoomer.window.presented = [this] { ++presented; };
    zoomer.SetSync(SyncMode::NONE);
    ASSERT_TRUE(zoomer.SetImage(&picture));
  }

  void Build(uint32_t speed, SteerMode steer) {
    picture.seed = 1734973200u;
    ASSERT_TRUE(zoomer.Create(640, 480, 768, 512));
    zoomer.SetSpeed(speed);
    zoomer.SetSteer(steer);
  }

  void RunCycle() {
    const uint32_t cycles = zoomer.cycles;
    do zoomer.Frame();
    while (zoomer.cycles == cycles);
  }

  std::vector<uint16_t> Next() const {
    return {picture.next, picture.next + picture.width * picture.height};
  }

  OffscreenGL gl{64, 48};
  FakeWindow window;
  Pix16 picture;
  Zoomer zoomer;
  int presented = 0;
};

TEST_F(ZoomerHooksTest, CycleStartedSeesTheNewFocusAndPictureFinishedTheWholePicture) {
  Build(4, SteerMode::LINEAR);
  struct Call {
    std::string hook;
    uint32_t cycle, frame, engineCycles;
    int presentedInCycle;
    int focusX, focusY;
  };
  std::vector<Call> calls;
  int cycleFirstPresent = 0;
  std::vector<uint16_t> finished;
  std::vector<bool> finishedWasNextAtStart;
  zoomer.window.cycleStarted = [&](uint32_t cycle) {
    cycleFirstPresent = presented;
    // The picture finished last cycle is still `next` until the cycle start swaps it in.
    if (!finished.empty()) finishedWasNextAtStart.push_back(Next() == finished);
    calls.push_back({"started", cycle, zoomer.frame, zoomer.cycles, 0, picture.focusX,
                     picture.focusY});
  };
  zoomer.window.pictureFinished = [&](uint32_t cycle) {
    finished = Next();
    calls.push_back({"finished", cycle, zoomer.frame, zoomer.cycles,
                     presented - cycleFirstPresent, picture.focusX, picture.focusY});
  };
  for (int c = 0; c < 3; ++c) {
    window.MoveCursorInClient(kMoves[c].cursor.x, kMoves[c].cursor.y);
    RunCycle();
  }
  zoomer.Frame();  // the next cycle's start
  // 768x512 at speed 4: 32 strips of 8 rows, then 6 tile uploads.
  ASSERT_EQ(calls.size(), 7u);
  for (uint32_t c = 0; c < 3; ++c) {
    SCOPED_TRACE("cycle " + std::to_string(c));
    const Call& started = calls[2 * c];
    const Call& done = calls[2 * c + 1];
    EXPECT_EQ(started.hook, "started");
    EXPECT_EQ(started.cycle, c);
    EXPECT_EQ(started.engineCycles, c);
    EXPECT_EQ(started.frame, 0u);
    EXPECT_EQ(started.focusX, kMoves[c].focusX) << "the cycle's own focus";
    EXPECT_EQ(started.focusY, kMoves[c].focusY);
    EXPECT_EQ(done.hook, "finished");
    EXPECT_EQ(done.cycle, c);
    EXPECT_EQ(done.engineCycles, c);
    EXPECT_EQ(done.frame, 31u) << "the last strip's frame, not yet drawn";
    EXPECT_EQ(done.presentedInCycle, 31) << "before the last strip frame and the uploads";
    EXPECT_EQ(done.focusX, started.focusX);
  }
  EXPECT_EQ(calls[6].hook, "started");
  ASSERT_EQ(finishedWasNextAtStart.size(), 3u);
  for (bool same : finishedWasNextAtStart) {
    EXPECT_TRUE(same) << "the picture was not complete when pictureFinished ran";
  }
}

// Runs kCycles cycles; returns each finished picture and the plane's path per cycle.
struct Flown {
  std::vector<std::vector<uint16_t>> pictures;
  std::vector<float> aims;  // aimX, aimY, centre x, centre y at the end of each cycle
};

TEST_F(ZoomerHooksTest, AFocusSourceSteersExactlyAsTheCursorGivingThatFocus) {
  for (SteerMode steer : {SteerMode::LINEAR, SteerMode::CURVED}) {
    SCOPED_TRACE(steer == SteerMode::CURVED ? "curved" : "linear");
    auto fly = [&](bool bySource) {
      Flown flown;
      // The curved path's start tangent outlives a build; both flights start from none.
      zoomer.t1 = {};
      Build(4, steer);
      zoomer.window.pictureFinished = [&](uint32_t) { flown.pictures.push_back(Next()); };
      if (bySource) {
        // The cursor stays in a corner that would give another focus every time.
        window.MoveCursorInClient(630, 470);
        zoomer.window.focusSource = [](uint32_t cycle, int32_t* x, int32_t* y) {
          *x = kSteers[cycle].focusX;
          *y = kSteers[cycle].focusY;
          return true;
        };
      }
      for (int c = 0; c < kCycles; ++c) {
        if (!bySource) window.MoveCursorInClient(kSteers[c].cursor.x, kSteers[c].cursor.y);
        RunCycle();
        flown.aims.insert(flown.aims.end(),
                          {zoomer.aimX, zoomer.aimY, zoomer.centre.x, zoomer.centre.y});
      }
      zoomer.window.focusSource = nullptr;
      zoomer.window.pictureFinished = nullptr;
      return flown;
    };
    const Flown byCursor = fly(false);
    const Flown bySource = fly(true);
    ASSERT_EQ(byCursor.pictures.size(), static_cast<size_t>(kCycles));
    ASSERT_EQ(bySource.pictures.size(), static_cast<size_t>(kCycles));
    for (int c = 0; c < kCycles; ++c) {
      EXPECT_TRUE(byCursor.pictures[c] == bySource.pictures[c]) << "cycle " << c;
    }
    EXPECT_EQ(byCursor.aims, bySource.aims);
    for (int c = 1; c < kCycles; ++c) {
      EXPECT_NE(byCursor.pictures[c], byCursor.pictures[c - 1]) << "a flight into nothing";
    }
  }
}

TEST_F(ZoomerHooksTest, TheSourcesFocusIsClampedAndASourceThatDeclinesLeavesTheCursor) {
  Build(4, SteerMode::LINEAR);
  window.MoveCursorInClient(kMoves[0].cursor.x, kMoves[0].cursor.y);
  std::vector<uint32_t> asked;
  zoomer.window.focusSource = [&](uint32_t cycle, int32_t* x, int32_t* y) {
    asked.push_back(cycle);
    if (cycle == 1) return false;
    *x = cycle == 0 ? -5 : 10000;
    *y = cycle == 0 ? 10000 : 0;
    return true;
  };
  struct Expected {
    int focusX, focusY;
    float aimX, aimY;
  };
  const Expected expected[] = {
      {1, 255, 1.0f / 384 - 0.5f, 255.0f / 256 - 0.5f},
      {288, 64, 288.0f / 384 - 0.5f, 64.0f / 256 - 0.5f},  // the cursor's
      {383, 1, 383.0f / 384 - 0.5f, 1.0f / 256 - 0.5f},
  };
  for (const Expected& e : expected) {
    zoomer.NewCycle();
    EXPECT_EQ(picture.focusX, e.focusX);
    EXPECT_EQ(picture.focusY, e.focusY);
    EXPECT_FLOAT_EQ(zoomer.aimX, e.aimX);
    EXPECT_FLOAT_EQ(zoomer.aimY, e.aimY);
    zoomer.cycles += 1;
  }
  EXPECT_EQ(asked, (std::vector<uint32_t>{0, 1, 2}));
}

// A recorder writes how far the start picture was grown, for a replay to grow it alike.
TEST_F(ZoomerHooksTest, TheStartsGrowthIsCountedPerBuild) {
  Build(4, SteerMode::LINEAR);
  EXPECT_EQ(zoomer.grownCycles, 0u);
  zoomer.GrowStart(6);
  EXPECT_EQ(zoomer.grownCycles, 6u);
  zoomer.Frame();
  zoomer.GrowStart(2);  // too late: the first cycle has begun
  EXPECT_EQ(zoomer.grownCycles, 6u);
  Build(4, SteerMode::LINEAR);
  EXPECT_EQ(zoomer.grownCycles, 0u);
}

}  // namespace
