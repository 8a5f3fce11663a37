// The Zoomer's set-up and frame cycle on a real OpenGL context, with the fake platform's
// cursor and counter: frames per cycle, growth, uploads, cursor following, both paths,
// settings taking effect, and the statistics block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "diag/debug_console.h"
#include "image/pix16.h"
#include "platform/fake/fake_control.h"
#include "platform/testgl/offscreen_gl.h"
#include "zoom/tests/console_capture.h"
#include "zoom/tests/fake_window.h"
#include "zoom/zoomer.h"

namespace {

struct PictureSize {
  int width, height, tiles;
  uint32_t half;
  uint32_t frames[4];  // per speed 1..4
};

const PictureSize kSizes[] = {
    {768, 512, 6, 256, {262, 134, 70, 38}},
    {1024, 768, 12, 384, {396, 204, 108, 60}},
    {1280, 1024, 20, 512, {532, 276, 148, 84}},
};

class ZoomerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    debugConsole = std::make_unique<DebugConsole>();
    zoomer.console = debugConsole.get();
    console.Clear();
    ASSERT_TRUE(gl.ok()) << "no off-screen OpenGL context";
    glViewport(0, 0, 64, 48);
    glEnable(GL_TEXTURE_2D);
    ASSERT_TRUE(window.Open(640, 480));
    zoomer.window = window.View();
    zoomer.window.presented = [this] { ++presented; };
    zoomer.SetSync(SyncMode::NONE);
    ASSERT_TRUE(zoomer.SetImage(&picture));
  }

  bool Build(int width, int height, uint32_t speed) {
    if (!zoomer.Create(640, 480, width, height)) return false;
    zoomer.SetSpeed(speed);
    return true;
  }

  // Runs Frame until a cycle completes; returns the frames presented.
  int RunCycle() {
    const int before = presented;
    const uint32_t cycles = zoomer.cycles;
    do zoomer.Frame();
    while (zoomer.cycles == cycles);
    return presented - before;
  }

  OffscreenGL gl{64, 48};
  FakeWindow window;
  Pix16 picture;
  Zoomer zoomer;
  std::unique_ptr<DebugConsole> debugConsole;
  ConsoleCapture console;
  int presented = 0;
};

TEST_F(ZoomerTest, FramesPerCycleZoomAndUploadsForEverySizeAndSpeed) {
  for (const PictureSize& size : kSizes) {
    for (uint32_t speed = 1; speed <= 4; ++speed) {
      SCOPED_TRACE(std::to_string(size.width) + " speed " + std::to_string(speed));
      ASSERT_TRUE(Build(size.width, size.height, speed));
      EXPECT_EQ(zoomer.halfHeight, size.half);
      EXPECT_EQ(zoomer.Tiles(), size.tiles);
      EXPECT_EQ(zoomer.curveSize, size.half + size.tiles);
      const uint32_t n = size.frames[speed - 1];
      const uint32_t strips = size.half / (1u << (speed - 1));

      // Every call before the last presents one frame; the last adds one per tile.
      int calls = 0;
      int lastCall = 0;
      const int before = presented;
      while (zoomer.cycles == 0) {
        const int p = presented;
        zoomer.Frame();
        lastCall = presented - p;
        ++calls;
        if (zoomer.cycles == 0) {
          ASSERT_EQ(presented - p, 1) << "call " << calls;
        }
      }
      EXPECT_EQ(static_cast<uint32_t>(presented - before), n);
      EXPECT_EQ(static_cast<uint32_t>(calls), strips);
      EXPECT_EQ(lastCall, 1 + size.tiles);
      EXPECT_EQ(zoomer.curveFrames, n);
      EXPECT_EQ(zoomer.zoom, static_cast<float>(std::pow(2.0, 1.0 / n)));
      EXPECT_EQ(zoomer.stripRow, 0u);
      EXPECT_EQ(zoomer.frame, 0u);
      // The plane grew by 2 over the cycle (to one frame short of it: frame N is the next
      // cycle's first, drawn at the starting size).
      EXPECT_NEAR(zoomer.planeHeight, 2.2 * 2.0, 1e-3);
    }
  }
}

// Back-set textures that hold their tile of the display picture (sampled texels).
int TilesHoldingThePicture(const Zoomer& zoomer, const GLuint* set) {
  const Image0& display = *zoomer.picture;
  const uint16_t* pixels = reinterpret_cast<const uint16_t*>(display.pixels);
  const int columns = zoomer.plane.columns;
  std::vector<uint16_t> texels(256 * 256);
  int holding = 0;
  for (int t = 0; t < zoomer.Tiles(); ++t) {
    glBindTexture(GL_TEXTURE_2D, set[t]);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1_EXT, texels.data());
    const int c = t % columns, r = t / columns;
    bool same = true;
    for (int y = 0; y < 256 && same; y += 3) {
      for (int x = 0; x < 256 && same; x += 5) {
        same = texels[y * 256 + x] == pixels[(r * 256 + y) * display.width + c * 256 + x];
      }
    }
    holding += same ? 1 : 0;
  }
  return holding;
}

TEST_F(ZoomerTest, EachUploadFrameFillsOneMoreTileOfTheSetShownNext) {
  ASSERT_TRUE(Build(768, 512, 4));
  // A noise picture to start from, so that every tile of each new picture differs from the
  // one it replaces (the seed picture is black nearly everywhere).
  ASSERT_TRUE(picture.Fill(Pix16::FILL_NOISE));
  RunCycle();
  // Run up to the call that ends the second cycle, then watch its frames.
  while (zoomer.stripRow + zoomer.rowsPerStrip < zoomer.halfHeight) zoomer.Frame();
  std::vector<int> holding;
  zoomer.window.presented = [&] {
    holding.push_back(TilesHoldingThePicture(zoomer, zoomer.plane.back));
  };
  zoomer.Frame();
  // The last strip's frame comes first and holds the old picture everywhere; then each
  // frame brings one more tile (the tile order is row by row, as UploadTile is called).
  EXPECT_EQ(holding, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
  // The next cycle start shows that set.
  zoomer.window.presented = nullptr;
  const GLuint* filled = zoomer.plane.back;
  zoomer.NewCycle();
  EXPECT_EQ(zoomer.plane.front, filled);
}

TEST_F(ZoomerTest, NoiseLevelsStepFromTheEleventhCycleOn) {
  ASSERT_TRUE(Build(768, 512, 4));
  for (uint32_t cycle = 0; cycle < 13; ++cycle) {
    zoomer.Frame();  // the cycle start
    const uint32_t steps = cycle < 10 ? 0 : cycle - 9;
    EXPECT_EQ(picture.cycleCount, 1 + steps) << "cycle start " << cycle;
    while (zoomer.stripRow != 0) zoomer.Frame();
  }
}

TEST_F(ZoomerTest, TheCurveIsRebuiltAtTheFirstCycleAfterEveryCreate) {
  ASSERT_TRUE(Build(768, 512, 1));
  EXPECT_EQ(zoomer.curveFrames, 0u);
  zoomer.Frame();
  EXPECT_EQ(zoomer.curveFrames, 262u);
  ASSERT_TRUE(Build(768, 512, 1));
  EXPECT_EQ(zoomer.curveFrames, 0u) << "a new build has no curve yet";
  zoomer.Frame();
  EXPECT_EQ(zoomer.curveFrames, 262u);
  const float factor = static_cast<float>(std::pow(2.0, 1.0 / 262));
  for (uint32_t i : {0u, 1u, 130u, 261u}) {
    const float u = static_cast<float>(std::pow(static_cast<double>(factor), i) - 1.0);
    const CurveWeights& w = zoomer.curve[i];
    EXPECT_FLOAT_EQ(w.w1, 3 * u * u - 2 * u * u * u) << i;
    EXPECT_FLOAT_EQ(w.w0, 1 - w.w1) << i;
    EXPECT_FLOAT_EQ(w.w2, u * u * u - 2 * u * u + u) << i;
    EXPECT_FLOAT_EQ(w.w3, u * u * u - u * u) << i;
  }
  EXPECT_EQ(zoomer.curve[0].w0, 1.0f);
  EXPECT_NEAR(zoomer.curve[261].w1, 1.0, 0.01) << "the last frame is just short of p1";
}

TEST_F(ZoomerTest, FollowCursorClampsToTheMiddleHalfOfTheWindow) {
  ASSERT_TRUE(Build(768, 512, 1));
  struct Case {
    const char* where;
    int x, y;
    int focusX, focusY;
    float aimX, aimY;
  } cases[] = {
      {"centre", 320, 240, 192, 128, 0.0f, 0.0f},
      {"far right", 639, 240, 383, 128, 383.0f / 384.0f - 0.5f, 0.0f},
      {"top edge", 320, 0, 192, 255, 0.0f, 255.0f / 256.0f - 0.5f},
      {"left of the window", -200, 240, 1, 128, 1.0f / 384.0f - 0.5f, 0.0f},
      {"bottom quarter line", 320, 360, 192, 1, 0.0f, 1.0f / 256.0f - 0.5f},
  };
  for (const Case& c : cases) {
    window.MoveCursorInClient(c.x, c.y);
    zoomer.FollowCursor();
    EXPECT_EQ(picture.focusX, c.focusX) << c.where;
    EXPECT_EQ(picture.focusY, c.focusY) << c.where;
    EXPECT_FLOAT_EQ(zoomer.aimX, c.aimX) << c.where;
    EXPECT_FLOAT_EQ(zoomer.aimY, c.aimY) << c.where;
  }
  // Fullscreen, the screen position is the client position.
  zoomer.window.fullScreen = true;
  fake::SetCursor(400, 300);
  zoomer.FollowCursor();
  EXPECT_EQ(picture.focusX, 288);  // sx = 0.25
  EXPECT_EQ(picture.focusY, 64);   // sy = -0.25
  zoomer.window.fullScreen = false;
  zoomer.FollowCursor();
  EXPECT_LT(picture.focusX, 288) << "windowed, the window's place on the screen counts";

  // A window without a client area (minimised) is followed at its centre, not divided by.
  zoomer.window.width = 0;
  zoomer.window.height = 0;
  window.MoveCursorInClient(600, 10);
  zoomer.FollowCursor();
  EXPECT_EQ(picture.focusX, 192);
  EXPECT_EQ(picture.focusY, 128);
  zoomer.window = window.View();

  // A cursor held by the caller wins over the pointer.
  zoomer.window.cursorHeld = true;
  zoomer.window.heldCursor = {639, 240};
  window.MoveCursorInClient(320, 240);
  zoomer.FollowCursor();
  EXPECT_EQ(picture.focusX, 383);
}

TEST_F(ZoomerTest, LinearCentreAfterKFramesIsTheEndPointTimesZoomPowerMinusOne) {
  ASSERT_TRUE(Build(768, 512, 2));
  zoomer.SetSteer(SteerMode::LINEAR);
  window.MoveCursorInClient(560, 40);
  std::vector<Vec2> centres;
  zoomer.window.presented = [&] { centres.push_back(zoomer.centre); };
  RunCycle();
  ASSERT_EQ(centres.size(), 134u);
  const float a = static_cast<float>(768.0 / 512.0 * (480.0 / 640.0) * 1.1);
  const Vec2 end{-2.0f * zoomer.aimX * a, -2.2f * zoomer.aimY};
  ASSERT_LT(end.x, -0.5f);
  ASSERT_LT(end.y, -0.5f);
  for (size_t k = 0; k < centres.size(); ++k) {
    const double grow = std::pow(static_cast<double>(zoomer.zoom), static_cast<double>(k)) - 1.0;
    EXPECT_NEAR(centres[k].x, end.x * grow, 2e-4) << "frame " << k;
    EXPECT_NEAR(centres[k].y, end.y * grow, 2e-4) << "frame " << k;
  }
  EXPECT_NEAR(centres.back().x, end.x * (2.0 / zoomer.zoom - 1.0), 2e-4);
}

// The user resizes the window in mid-cycle (640 x 480 to 500 x 700): from the next frame
// on the picture keeps its proportions in the new window, and the path still ends with
// the source window's centre on the screen centre.
TEST_F(ZoomerTest, AWindowResizedInMidCycleKeepsThePicturesProportionsAndItsPath) {
  for (SteerMode steer : {SteerMode::LINEAR, SteerMode::CURVED}) {
    SCOPED_TRACE(steer == SteerMode::LINEAR ? "linear" : "curved");
    zoomer.window = window.View();
    ASSERT_TRUE(Build(768, 512, 2));  // 134 frames a cycle
    zoomer.SetSteer(steer);
    window.MoveCursorInClient(560, 40);
    std::vector<float> shapes;  // plane width over plane height, as drawn
    Vec2 last;
    zoomer.window.presented = [&] {
      shapes.push_back(zoomer.planeWidth / zoomer.planeHeight);
      last = zoomer.centre;
      if (shapes.size() == 60) {
        zoomer.window.width = 500;
        zoomer.window.height = 700;
      }
    };
    RunCycle();
    ASSERT_EQ(shapes.size(), 134u);
    // On screen a plane of that shape is (w x W) / (h x H) = 1.5, the picture's own.
    EXPECT_NEAR(shapes[59], 1.5 * 480.0 / 640.0, 1e-5);
    EXPECT_NEAR(shapes[60], 1.5 * 700.0 / 500.0, 1e-5);
    EXPECT_NEAR(shapes[133], 1.5 * 700.0 / 500.0, 1e-5);
    // The path's end point at the new shape; x and y have come equally far along it.
    const double a = 768.0 / 512.0 * (700.0 / 500.0) * 1.1;
    const double endX = -2.0 * zoomer.aimX * a, endY = -2.2 * zoomer.aimY;
    ASSERT_LT(endX, -0.5);
    EXPECT_NEAR(last.x / endX, last.y / endY, 1e-4);
  }
}

TEST_F(ZoomerTest, CurvedPathStartsWithAZeroTangentThenCarriesTheChordOn) {
  ASSERT_TRUE(Build(768, 512, 4));
  zoomer.SetSteer(SteerMode::CURVED);
  window.MoveCursorInClient(600, 100);
  std::vector<Vec2> centres;
  zoomer.window.presented = [&] { centres.push_back(zoomer.centre); };
  zoomer.Frame();
  EXPECT_EQ(zoomer.t0.x, 0.0f);
  EXPECT_EQ(zoomer.t0.y, 0.0f);
  EXPECT_EQ(zoomer.p0.x, 0.0f);
  const Vec2 chord = zoomer.p1;
  EXPECT_EQ(zoomer.t1.x, chord.x);
  EXPECT_EQ(zoomer.t1.y, chord.y);
  while (zoomer.cycles == 0) zoomer.Frame();
  // Frame k sits on the Hermite curve; the last one is close to the end point.
  for (size_t k = 0; k < centres.size(); ++k) {
    const CurveWeights& w = zoomer.curve[k];
    EXPECT_NEAR(centres[k].x, w.w1 * chord.x + w.w3 * chord.x, 1e-5) << k;
  }
  EXPECT_NEAR(centres.back().x, chord.x, 0.1);

  window.MoveCursorInClient(100, 400);
  zoomer.Frame();
  EXPECT_EQ(zoomer.t0.x, chord.x) << "the next cycle leaves along the last chord";
  EXPECT_EQ(zoomer.t0.y, chord.y);
  EXPECT_EQ(zoomer.t1.x, zoomer.p1.x);
  EXPECT_GT(zoomer.p1.x, 0.0f);
}

// Both paths against values worked out by hand for a 768 x 512 picture in a 640 x 480 window
// at speed 2 (N = 134 frames, a = 1.5 * 0.75 * 1.1 = 1.2375): the cursor at client (400, 300)
// gives sx = 0.25, sy = -0.25, focus (288, 64), aim (0.25, -0.25) and the end point
// p1 = (-2 * 0.25 * a, -2.2 * -0.25) = (-0.61875, 0.55); then at (100, 400), clamped to the
// lower left, focus (1, 1), aim (1/384 - 0.5, 1/256 - 0.5), p1 = (1.23105469, 1.09140625).
TEST_F(ZoomerTest, BothPathsHeadForTheSourceWindowCentre) {
  const double n = 134, zoom = static_cast<float>(std::pow(2.0, 1.0 / n));
  const Vec2 ends[2] = {{-0.61875f, 0.55f}, {1.23105469f, 1.09140625f}};
  const POINT cursors[2] = {{400, 300}, {100, 400}};
  for (SteerMode steer : {SteerMode::LINEAR, SteerMode::CURVED}) {
    SCOPED_TRACE(steer == SteerMode::LINEAR ? "linear" : "curved");
    ASSERT_TRUE(Build(768, 512, 2));
    zoomer.SetSteer(steer);
    Vec2 tangent{};  // the curved path leaves along the chord of the cycle before
    for (int cycle = 0; cycle < 2; ++cycle) {
      window.MoveCursorInClient(cursors[cycle].x, cursors[cycle].y);
      std::vector<Vec2> centres;
      Vec2 firstStep{};
      zoomer.window.presented = [&] {
        if (centres.empty()) firstStep = zoomer.velocity;
        centres.push_back(zoomer.centre);
      };
      zoomer.Frame();
      const Vec2 end = ends[cycle];
      if (steer == SteerMode::LINEAR) {
        // The first step: aim x a (2 - 2 zoom) across and aim (2 - 2 zoom) 1.1 up.
        const double aimX = cycle == 0 ? 0.25 : 1.0 / 384 - 0.5, aimY = cycle == 0 ? -0.25 : 1.0 / 256 - 0.5;
        EXPECT_NEAR(firstStep.x, aimX * 1.2375 * (2 - 2 * zoom), 1e-7);
        EXPECT_NEAR(firstStep.y, aimY * (2 - 2 * zoom) * 1.1, 1e-7);
      } else {
        EXPECT_EQ(zoomer.p0.x, 0.0f);
        EXPECT_EQ(zoomer.p0.y, 0.0f);
        EXPECT_NEAR(zoomer.p1.x, end.x, 1e-6);
        EXPECT_NEAR(zoomer.p1.y, end.y, 1e-6);
        EXPECT_NEAR(zoomer.t0.x, tangent.x, 1e-6);
        EXPECT_NEAR(zoomer.t0.y, tangent.y, 1e-6);
        EXPECT_NEAR(zoomer.t1.x, end.x, 1e-6);
        EXPECT_NEAR(zoomer.t1.y, end.y, 1e-6);
      }
      while (zoomer.stripRow != 0) zoomer.Frame();
      ASSERT_EQ(centres.size(), 134u);
      for (size_t k = 0; k < centres.size(); ++k) {
        const double u = std::pow(zoom, static_cast<double>(k)) - 1;
        // Linear: straight along p1; curved: the Hermite weights of p1, t0 and t1 = p1.
        const double w1 = 3 * u * u - 2 * u * u * u, w2 = u * u * u - 2 * u * u + u, w3 = u * u * u - u * u;
        const double x = steer == SteerMode::LINEAR ? end.x * u : (w1 + w3) * end.x + w2 * tangent.x;
        const double y = steer == SteerMode::LINEAR ? end.y * u : (w1 + w3) * end.y + w2 * tangent.y;
        ASSERT_NEAR(centres[k].x, x, 1e-4) << "cycle " << cycle << " frame " << k;
        ASSERT_NEAR(centres[k].y, y, 1e-4) << "cycle " << cycle << " frame " << k;
      }
      if (steer == SteerMode::LINEAR) {
        // After the cycle's last frame the plane's centre is the end point itself.
        EXPECT_NEAR(zoomer.centre.x, end.x, 1e-4);
        EXPECT_NEAR(zoomer.centre.y, end.y, 1e-4);
      } else {
        // The last frame, one short of u = 1, is within a frame's step of it.
        EXPECT_NEAR(centres.back().x, end.x, 0.02);
        EXPECT_NEAR(centres.back().y, end.y, 0.02);
      }
      tangent = end;
    }
  }
}

// The set-up of every cycle by picture size and speed: rows per strip 1, 2, 4, 8; a plane
// 2.2 high and as wide as the picture's proportions give on a 4:3 window (2.475, 2.2,
// 2.0625), drawn about the centre at the first frame; level periods 3, 5 and 7.
TEST_F(ZoomerTest, CycleSetUpForEverySizeAndSpeed) {
  const struct {
    int width, height;
    float planeWidth;
  } sizes[] = {{768, 512, 2.475f}, {1024, 768, 2.2f}, {1280, 1024, 2.0625f}};
  const uint32_t rows[] = {1, 2, 4, 8};
  for (const auto& size : sizes) {
    for (uint32_t speed = 1; speed <= 4; ++speed) {
      SCOPED_TRACE(std::to_string(size.width) + " speed " + std::to_string(speed));
      ASSERT_TRUE(Build(size.width, size.height, speed));
      EXPECT_EQ(picture.huePeriod, 3u);
      EXPECT_EQ(picture.satPeriod, 5u);
      EXPECT_EQ(picture.valPeriod, 7u);
      float width = 0, height = 0;
      TexPlane::Vertex low{}, high{};
      zoomer.window.presented = [&] {
        if (width != 0) return;
        width = zoomer.planeWidth;
        height = zoomer.planeHeight;
        low = zoomer.plane.vertices[0];
        high = zoomer.plane.vertices[(zoomer.plane.columns + 1) * (zoomer.plane.rows + 1) - 1];
      };
      zoomer.Frame();
      EXPECT_EQ(zoomer.rowsPerStrip, rows[speed - 1]);
      EXPECT_EQ(zoomer.stripRow, rows[speed - 1]);
      EXPECT_FLOAT_EQ(width, size.planeWidth);
      EXPECT_FLOAT_EQ(height, 2.2f);
      EXPECT_FLOAT_EQ(low.x, -size.planeWidth / 2);
      EXPECT_FLOAT_EQ(low.y, -1.1f);
      EXPECT_FLOAT_EQ(high.x, size.planeWidth / 2);
      EXPECT_FLOAT_EQ(high.y, 1.1f);
      zoomer.window.presented = [this] { ++presented; };
    }
  }
}

TEST_F(ZoomerTest, SpeedAndSteeringChangesWaitForTheNextCycleStart) {
  ASSERT_TRUE(Build(768, 512, 1));
  window.MoveCursorInClient(600, 100);
  zoomer.Frame();
  zoomer.Frame();
  const float zoomBefore = zoomer.zoom;
  zoomer.SetSpeed(4);
  zoomer.SetSteer(SteerMode::CURVED);
  EXPECT_EQ(zoomer.speed, 4u);
  for (int i = 0; i < 10; ++i) zoomer.Frame();
  EXPECT_EQ(zoomer.rowsPerStrip, 1u);
  EXPECT_EQ(zoomer.zoom, zoomBefore);
  EXPECT_EQ(zoomer.stripRow, 12u);
  EXPECT_EQ(zoomer.pathSteer, SteerMode::LINEAR);
  EXPECT_EQ(RunCycle(), 262 - 2 - 10) << "the rest of the cycle at the old speed";
  zoomer.Frame();
  EXPECT_EQ(zoomer.rowsPerStrip, 8u);
  EXPECT_EQ(zoomer.zoom, static_cast<float>(std::pow(2.0, 1.0 / 38)));
  EXPECT_EQ(zoomer.pathSteer, SteerMode::CURVED);
}

TEST_F(ZoomerTest, SettersClampAndApply) {
  const std::pair<uint32_t, uint32_t> speeds[] = {{0, 1}, {1, 1}, {3, 3}, {4, 4}, {5, 4},
                                                  {4294967295u, 4}};
  for (auto [given, kept] : speeds) {
    zoomer.SetSpeed(given);
    EXPECT_EQ(zoomer.speed, kept) << given;
  }
  ASSERT_TRUE(Build(1024, 768, 1));
  const std::pair<int, GLint> filters[] = {{2, GL_LINEAR}, {1, GL_NEAREST}, {7, GL_LINEAR}};
  for (auto [mode, expected] : filters) {
    zoomer.SetFilter(static_cast<FilterMode>(mode));
    for (int t = 0; t < 24; ++t) {
      GLint min = 0, mag = 0;
      glBindTexture(GL_TEXTURE_2D, zoomer.plane.names[t]);
      glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
      glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
      EXPECT_EQ(min, expected) << "mode " << mode << " texture " << t;
      EXPECT_EQ(mag, expected) << "mode " << mode << " texture " << t;
    }
  }
}

TEST_F(ZoomerTest, CreateRefusals) {
  Zoomer lone;
  EXPECT_FALSE(lone.Create(640, 480, 768, 512)) << "no picture attached";
  EXPECT_FALSE(lone.SetImage(nullptr));
  EXPECT_EQ(lone.picture, nullptr);

  console.Clear();
  EXPECT_FALSE(zoomer.Create(640, 480, 900, 600));
  EXPECT_EQ(console.Text(), "");
  EXPECT_EQ(picture.width, 900u) << "the picture was sized and seeded first";
  EXPECT_FALSE(zoomer.Built());
  EXPECT_TRUE(zoomer.Frame()) << "an unbuilt engine does nothing";

  // A width of the table with a height the grid cannot hold fails in the plane.
  EXPECT_FALSE(zoomer.Create(640, 480, 768, 600));
  EXPECT_EQ(console.Text(),
            "TexPlane::Create() error : unsupported image size \n"
            "Zoomer::Create() : TexPlane::Create() failure \n");

  EXPECT_TRUE(zoomer.Create(800, 600, 1024, 768));
  EXPECT_EQ(zoomer.plane.columns, 4);
  EXPECT_EQ(zoomer.plane.rows, 3);
  EXPECT_EQ(zoomer.halfHeight, 384u);
  EXPECT_EQ(zoomer.curveSize, 396u);
}

std::string ReadAll(FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::string text;
  char buffer[512];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  return text;
}

TEST_F(ZoomerTest, StatisticsBlockIsWrittenOnlyForABuildThatRanACycle) {
  FILE* log = std::tmpfile();
  ASSERT_NE(log, nullptr);
  zoomer.log = log;
  ASSERT_TRUE(Build(768, 512, 4));
  zoomer.Destroy();
  EXPECT_EQ(ReadAll(log), "") << "no cycle ran";

  // Paced otherwise than by measurement: say so instead of printing the reset values. The
  // fake counter stands still here, so no present interval can be timed either.
  ASSERT_TRUE(Build(768, 512, 4));
  RunCycle();
  RunCycle();
  ASSERT_TRUE(Build(1024, 768, 4));  // a rebuild writes the build before
  EXPECT_EQ(ReadAll(log), "Zoomer: pix 768x512 \n  2 cycles, no upload frame timing was measured \n\n");
  EXPECT_EQ(zoomer.minTicks, 4294967295u);
  EXPECT_EQ(zoomer.maxTicks, 0u);
  EXPECT_EQ(zoomer.seconds, 1e-6f);
  EXPECT_EQ(zoomer.cycles, 0u);

  std::fclose(log);
  zoomer.log = nullptr;
  RunCycle();
  zoomer.Destroy();  // no log: nothing written, the statistics are still reset
  EXPECT_EQ(zoomer.cycles, 0u);
  EXPECT_FALSE(zoomer.Built());
}

}  // namespace

// A host that must fill its window (the screen saver's) draws at CoverScale. At that scale
// the plane covers the whole window in every frame of a cycle, for any focus and either
// path, also where the window is wider than the picture shows; unscaled, such a window shows
// black at its sides.
TEST_F(ZoomerTest, AtTheCoverScaleThePlaneCoversTheWholeWindowInEveryFrame) {
  struct Case {
    int windowWidth, windowHeight, pictureWidth, pictureHeight;
    float scale;  // 1 / ((picture w / h) x (window h / w) x 1.1), or 1 when that is wider
  } cases[] = {
      {640, 480, 768, 512, 1.0f},                   // the plane starts 1.2375 window widths wide
      {1920, 1080, 768, 512, 1.0f / 0.928125f},     // 3:2 on 16:9
      {1920, 1080, 1280, 1024, 1.0f / 0.7734375f},  // 5:4 on 16:9
      {2560, 1080, 1024, 768, 1.0f / 0.61875f},     // 4:3 on 64:27
  };
  const POINT aims[] = {{0, 0}, {1 << 14, 0}, {0, 1 << 14}, {1 << 14, 1 << 14}, {-1, -1}};
  for (const Case& c : cases) {
    for (SteerMode steer : {SteerMode::LINEAR, SteerMode::CURVED}) {
      SCOPED_TRACE(std::to_string(c.windowWidth) + "x" + std::to_string(c.windowHeight) +
                   " picture " + std::to_string(c.pictureWidth) +
                   (steer == SteerMode::CURVED ? " curved" : " linear"));
      ASSERT_TRUE(zoomer.Create(c.windowWidth, c.windowHeight, c.pictureWidth, c.pictureHeight));
      zoomer.SetSpeed(4);
      zoomer.SetSteer(steer);
      zoomer.window.width = c.windowWidth;
      zoomer.window.height = c.windowHeight;
      zoomer.window.cursorHeld = true;
      float worstUnscaled = 0.0f, worstScaled = 0.0f;  // how far inside the window an edge came
      zoomer.window.presented = [&] {
        const float s = zoomer.CoverScale();
        const float edges[] = {
            -(zoomer.centre.x - zoomer.planeWidth * 0.5f), zoomer.centre.x + zoomer.planeWidth * 0.5f,
            -(zoomer.centre.y - zoomer.planeHeight * 0.5f), zoomer.centre.y + zoomer.planeHeight * 0.5f};
        for (float e : edges) {
          worstUnscaled = std::max(worstUnscaled, 1.0f - e);
          worstScaled = std::max(worstScaled, 1.0f - s * e);
        }
      };
      // Each held cursor a few cycles long; the far cases are clamped to the window's edges.
      for (const POINT& aim : aims) {
        zoomer.window.heldCursor = {aim.x < 0 ? c.windowWidth / 2 : std::min<int>(aim.x, c.windowWidth - 1),
                                    aim.y < 0 ? c.windowHeight / 2 : std::min<int>(aim.y, c.windowHeight - 1)};
        for (int i = 0; i < 2; ++i) RunCycle();
      }
      EXPECT_NEAR(zoomer.CoverScale(), c.scale, 1e-4f);
      EXPECT_LE(worstScaled, 1e-5f) << "an edge of the plane came inside the window";
      if (c.scale > 1.0f) {
        EXPECT_GT(worstUnscaled, 0.05f) << "the unscaled plane should leave bars";
      }
      zoomer.window = window.View();
      zoomer.window.presented = [this] { ++presented; };
      zoomer.Destroy();
    }
  }
}
