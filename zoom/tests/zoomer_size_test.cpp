// The engine at the renderer's picture sizes: the tile grid cut for a size and a driver,
// CreateAtSize's refusals, and a cycle at a height that is no multiple of the strip.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "image/pix16.h"
#include "platform/fake/fake_control.h"
#include "platform/testgl/offscreen_gl.h"
#include "zoom/plane_grid.h"
#include "zoom/tests/fake_window.h"
#include "zoom/zoomer.h"

namespace {

TEST(PlaneGrid, TilesForEachSizeAndDriver) {
  const TileLimits modern{16384, true};
  const TileLimits powersOnly{16384, false};
  const TileLimits small{512, true};
  const TileLimits tiny{128, true};
  struct Case {
    int width, height;
    TileLimits limits;
    PlaneGrid grid;  // all zero: refused
  } cases[] = {
      // The window's three sizes keep their 256-pixel tiles.
      {768, 512, modern, {3, 2, 256, 256}},
      {1024, 768, modern, {4, 3, 256, 256}},
      {1280, 1024, powersOnly, {5, 4, 256, 256}},
      {4096, 2304, modern, {16, 9, 256, 256}},
      // The largest side below 256 that divides; 600 = 3 x 200.
      {1000, 600, modern, {4, 3, 250, 200}},
      // 1006 = 2 x 503: no divisor from 64 to 256, so one tile as wide as the driver allows.
      {1006, 600, modern, {1, 3, 1006, 200}},
      {1006, 600, small, {2, 3, 503, 200}},
      {768, 512, tiny, {6, 4, 128, 128}},  // a driver of small textures takes more tiles
      // A side below the smallest tile is one tile.
      {40, 20, modern, {1, 1, 40, 20}},
      {3840, 2160, modern, {15, 9, 256, 240}},
      // Refused: 40022 = 2 x 20011 and the driver's largest texture is 16384.
      {40022, 64, modern, {}},
      {1000, 600, powersOnly, {}},  // 1000 = 8 x 125: no power of two from 64 up divides it
      {2048, 1000, powersOnly, {}},
      {2, 64, modern, {}},  // below 4 x 4
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " max " +
                 std::to_string(c.limits.maxSide) + (c.limits.anySide ? "" : " powers of two"));
    PlaneGrid grid;
    std::string why;
    const bool refused = c.grid.columns == 0;
    ASSERT_EQ(ChoosePlaneGrid(c.width, c.height, c.limits, &grid, &why), !refused) << why;
    if (refused) {
      EXPECT_EQ(why.rfind("a " + std::to_string(c.width) + "x" + std::to_string(c.height) +
                              " picture ",
                          0),
                0u)
          << why;
      continue;
    }
    EXPECT_EQ(grid.columns, c.grid.columns);
    EXPECT_EQ(grid.rows, c.grid.rows);
    EXPECT_EQ(grid.tileWidth, c.grid.tileWidth);
    EXPECT_EQ(grid.tileHeight, c.grid.tileHeight);
  }
  PlaneGrid grid;
  std::string why;
  ASSERT_FALSE(ChoosePlaneGrid(40022, 64, modern, &grid, &why));
  EXPECT_EQ(why,
            "a 40022x64 picture cannot be cut into tiles: no tile width of 64 to 16384 pixels "
            "(the driver's largest texture) divides 40022");
}

// The screen detail's picture for a table of windows: 1.2 times the width in whole tiles,
// the height in whole tiles when within 4 % of the window's proportions, else in steps of 16
// (64 for power-of-two textures), and the largest that fits the memory given.
TEST(PlaneGrid, ScreenPictureForEachWindow) {
  const TileLimits modern{16384, true};
  const TileLimits powersOnly{16384, false};
  const uint64_t plenty = UINT64_MAX;
  struct Case {
    int clientWidth, clientHeight;
    TileLimits limits;
    uint64_t memory;
    int width, height;  // 0: nothing fits
    bool shrunk;
  } cases[] = {
      {1920, 1080, modern, plenty, 2304, 1280, false},
      {3840, 2160, modern, plenty, 4608, 2560, false},
      {2560, 1440, modern, plenty, 3072, 1792, false},
      {640, 480, modern, plenty, 768, 576, false},   // 512 would be 11 % short
      {800, 600, modern, plenty, 1024, 768, false},
      {1024, 768, modern, plenty, 1280, 960, false},
      {1366, 768, modern, plenty, 1536, 864, false},
      {100, 80, modern, plenty, 256, 208, false},    // never less than a tile wide
      {0, 0, modern, plenty, 768, 512, false},       // minimised: the smallest detail
      {640, 480, powersOnly, plenty, 768, 576, false},
      {1000, 700, powersOnly, plenty, 1280, 896, false},
      // 100 MB hold 7.1 million pixels at 14 bytes each: 4608 down to 3328 wide.
      {3840, 2160, modern, 100000000, 3328, 1872, true},
      {3840, 2160, modern, 1000, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.clientWidth) + "x" + std::to_string(c.clientHeight) +
                 (c.limits.anySide ? "" : " powers of two") + " memory " +
                 std::to_string(c.memory));
    ScreenPicture picture;
    ASSERT_EQ(ChooseScreenPicture(c.clientWidth, c.clientHeight, c.limits, c.memory, &picture),
              c.width != 0);
    EXPECT_EQ(picture.width, c.width);
    EXPECT_EQ(picture.height, c.height);
    EXPECT_EQ(picture.shrunk, c.shrunk);
  }
  EXPECT_EQ(PictureBuildBytes(4608, 2560), 165150720u);
}

// A screen build opens grown until the start's speck, 2 pixels wide and doubling each
// cycle, is as wide as the picture: 2^(n+1) >= width, and never fewer cycles than an
// unwatched run's six.
TEST(ScreenGrownStart, CyclesForEachPictureWidth) {
  const struct {
    uint32_t width, cycles;
  } cases[] = {
      {768, 9},     // 1024 >= 768 > 512
      {1024, 9},    // exactly 2^10
      {1025, 10},
      {1536, 10},
      {2304, 11},
      {4608, 12},
      {256, 7},
      {128, 6},     // 2^7
      {64, 6},      // five would do; never fewer than six
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Zoomer::ScreenGrownCycles(c.width), c.cycles) << "width " << c.width;
  }
}

// Tiles of the set that holds their tile of the display picture (sampled texels).
int TilesHoldingThePicture(const Zoomer& zoomer, const GLuint* set) {
  const Image0& display = *zoomer.picture;
  const uint16_t* pixels = reinterpret_cast<const uint16_t*>(display.pixels);
  const int tw = zoomer.plane.tileWidth, th = zoomer.plane.tileHeight;
  std::vector<uint16_t> texels(static_cast<size_t>(tw) * th);
  int holding = 0;
  for (int t = 0; t < zoomer.Tiles(); ++t) {
    glBindTexture(GL_TEXTURE_2D, set[t]);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1_EXT, texels.data());
    const int c = t % zoomer.plane.columns, r = t / zoomer.plane.columns;
    bool same = true;
    for (int y = 0; y < th && same; y += 3) {
      for (int x = 0; x < tw && same; x += 5) {
        same = texels[y * tw + x] == pixels[(r * th + y) * display.width + c * tw + x];
      }
    }
    holding += same ? 1 : 0;
  }
  return holding;
}

class ZoomerAtSizeTest : public ::testing::Test {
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

  OffscreenGL gl{64, 48};
  FakeWindow window;
  Pix16 picture;
  Zoomer zoomer;
  int presented = 0;
};

TEST_F(ZoomerAtSizeTest, RefusesWhatThePlaneCannotTakeBeforeMakingAnything) {
  struct Case {
    int width, height;
    const char* why;
  } cases[] = {
      {1000, 601, "the picture's width and height must be even"},
      {40022, 64, "a 40022x64 picture cannot be cut into tiles"},
      {2, 2, "a 2x2 picture is too small for the plane"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(zoomer.CreateAtSize(640, 480, c.width, c.height, &why));
    EXPECT_EQ(why.rfind(c.why, 0), 0u) << why;
    EXPECT_EQ(picture.width, 0u) << c.width << ": the picture was not sized";
    EXPECT_FALSE(zoomer.Built());
  }
  Zoomer lone;
  std::string why;
  EXPECT_FALSE(lone.CreateAtSize(640, 480, 768, 512, &why));
  EXPECT_EQ(why, "no picture attached");
  // The window's way in keeps its three widths.
  EXPECT_FALSE(zoomer.Create(640, 480, 1000, 600));
}

// The three detail pictures keep the plane's own texel format, whichever way they are built;
// every other size lets the driver keep the texels as they come.
TEST_F(ZoomerAtSizeTest, OnlyTheDetailPicturesKeepThePlanesOwnTexelFormat) {
  const struct {
    int width, height;
    bool atSize;
    GLint storage;
  } cases[] = {
      {768, 512, false, GL_RGB5_A1},  {1024, 768, false, GL_RGB5_A1},
      {1280, 1024, false, GL_RGB5_A1}, {768, 512, true, GL_RGB5_A1},
      {1280, 1024, true, GL_RGB5_A1},  {1280, 768, true, GL_RGBA},
      {768, 1024, true, GL_RGBA},      {2304, 1280, true, GL_RGBA},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    std::string why;
    ASSERT_TRUE(c.atSize ? zoomer.CreateAtSize(640, 480, c.width, c.height, &why)
                         : zoomer.Create(640, 480, c.width, c.height))
        << why;
    for (GLuint name : {zoomer.plane.front[0], zoomer.plane.back[zoomer.Tiles() - 1]}) {
      glBindTexture(GL_TEXTURE_2D, name);
      GLint format = 0;
      glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
      EXPECT_EQ(format, c.storage);
    }
  }
}

// 600 rows: a window of 300, which strips of 8 (speed 4) do not divide: 37 strips of 8 and
// one of 4, then the 4 x 3 tiles of 250 x 200. At 768x512 the grid and the cycle are those
// of Create.
TEST_F(ZoomerAtSizeTest, ACycleEndsOnAShorterStripAndStillUploadsThePicture) {
  struct Case {
    int width, height;
    uint32_t speed;
    int tiles, calls, frames;
  } cases[] = {
      {1000, 600, 4, 12, 38, 50},
      {1000, 600, 3, 12, 75, 87},  // strips of 4 divide 300
      {768, 512, 4, 6, 32, 38},
      {1002, 98, 4, 6, 7, 13},  // 49 rows: 6 strips of 8 and one of 1; 6 tiles of 167 x 98
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " speed " +
                 std::to_string(c.speed));
    std::string why;
    ASSERT_TRUE(zoomer.CreateAtSize(640, 480, c.width, c.height, &why)) << why;
    zoomer.SetSpeed(c.speed);
    EXPECT_EQ(zoomer.Tiles(), c.tiles);
    // A noise picture to start from, so that every tile of the next picture differs from
    // the one it replaces.
    ASSERT_TRUE(picture.Fill(Pix16::FILL_NOISE));
    int calls = 0, lastCall = 0;
    const int before = presented;
    while (zoomer.cycles == 0) {
      const int p = presented;
      zoomer.Frame();
      lastCall = presented - p;
      ++calls;
    }
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(presented - before, c.frames);
    EXPECT_EQ(lastCall, 1 + c.tiles) << "the last strip uploads every tile";
    EXPECT_EQ(zoomer.FramesPerCycle(), static_cast<uint32_t>(c.frames));
    // The set shown at the next cycle start holds the new picture in every tile.
    EXPECT_EQ(TilesHoldingThePicture(zoomer, zoomer.plane.back), c.tiles);
  }
}

}  // namespace

namespace {

// The display picture's pixels after the first cycle of a build at that size, speed and pace,
// with what the frames showed.
struct PacedCycle {
  int calls = 0;
  int frames = 0;
  int lastCall = 0;
  std::vector<uint16_t> pixels;
};

}  // namespace

class ZoomerPaceTest : public ZoomerAtSizeTest {
 protected:
  PacedCycle RunFirstCycle(int width, int height, uint32_t speed, PaceMode pace) {
    PacedCycle run;
    std::string why;
    EXPECT_TRUE(zoomer.CreateAtSize(640, 480, width, height, &why, pace)) << why;
    zoomer.SetSpeed(speed);
    const int before = presented;
    while (zoomer.Built() && zoomer.cycles == 0) {
      const int p = presented;
      zoomer.Frame();
      run.lastCall = presented - p;
      ++run.calls;
    }
    run.frames = presented - before;
    const uint16_t* display = reinterpret_cast<const uint16_t*>(picture.pixels);
    run.pixels.assign(display, display + static_cast<size_t>(width) * height);
    return run;
  }
};

// At the screen pace a cycle keeps about the 768x512 picture's frames (134 at speed 2) at
// any size: the strips share the half height, the upload frames send several tiles each.
// The counts are worked out by hand from the half height and the grid.
TEST_F(ZoomerPaceTest, TheScreenPaceKeepsTheFramesOfTheSmallestDetailAtAnySize) {
  struct Case {
    int width, height;
    uint32_t speed;
    int tiles;
    int strips;   // calls of Frame
    int uploads;  // frames of the last call after its strip's own
  } cases[] = {
      {768, 512, 2, 6, 128, 6},      // the smallest detail: its own pace
      {768, 512, 1, 6, 256, 6},
      {1024, 768, 2, 12, 128, 6},    // 384 rows in 128 strips, 2 tiles a frame
      {1280, 1024, 1, 20, 256, 5},   // 512 rows in 256 strips, 4 tiles a frame
      {2304, 1280, 2, 45, 128, 6},   // 9 x 5 tiles, 8 a frame
      {3840, 2160, 3, 135, 64, 6},   // 15 x 9 tiles of 256 x 240, 23 a frame
      {1000, 600, 4, 12, 32, 6},     // 300 rows in 32 strips of 9 or 10
      {256, 128, 1, 1, 64, 1},       // a picture shorter than the smallest detail: its own
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " speed " +
                 std::to_string(c.speed));
    const PacedCycle run = RunFirstCycle(c.width, c.height, c.speed, PaceMode::SCREEN);
    EXPECT_EQ(zoomer.Tiles(), c.tiles);
    EXPECT_EQ(run.calls, c.strips);
    EXPECT_EQ(run.lastCall, 1 + c.uploads);
    EXPECT_EQ(run.frames, c.strips + c.uploads);
    EXPECT_EQ(zoomer.FramesPerCycle(), static_cast<uint32_t>(c.strips + c.uploads));
    EXPECT_EQ(Zoomer::CycleFrames(PaceMode::SCREEN, c.height / 2, c.tiles, c.speed),
              static_cast<uint32_t>(c.strips + c.uploads));
    EXPECT_EQ(TilesHoldingThePicture(zoomer, zoomer.plane.back), c.tiles)
        << "every tile is uploaded";
  }
}

// The strips only share the rows out differently: every row is expanded once, in order, so
// the picture is the one the detail pace makes from the same seed.
TEST_F(ZoomerPaceTest, TheScreenPaceMakesTheSamePictureAsTheDetailPace) {
  const struct {
    int width, height;
    uint32_t speed;
  } cases[] = {{1000, 600, 4}, {1024, 768, 1}, {2304, 1280, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const PacedCycle detail = RunFirstCycle(c.width, c.height, c.speed, PaceMode::DETAIL);
    const PacedCycle screen = RunFirstCycle(c.width, c.height, c.speed, PaceMode::SCREEN);
    EXPECT_NE(detail.frames, screen.frames);
    EXPECT_TRUE(detail.pixels == screen.pixels) << "the pictures differ";
  }
}

// CHRONO times the upload frames there are, not one per tile: a cycle at the screen pace
// still yields its measurement.
TEST_F(ZoomerPaceTest, ChronoMeasuresTheUploadFramesOfTheScreenPace) {
  zoomer.SetSync(SyncMode::CHRONO);
  // A counter that moves, so that the waits for the pace end.
  fake::SetCounterStepPerRead(1);
  fake::SetSleepAdvance(9);
  RunFirstCycle(2304, 1280, 4, PaceMode::SCREEN);
  EXPECT_EQ(zoomer.UploadFrames(), 6u);
  EXPECT_EQ(zoomer.measuredCycles, 1u);
  RunFirstCycle(1024, 768, 4, PaceMode::DETAIL);
  EXPECT_EQ(zoomer.UploadFrames(), 12u) << "a tile per upload frame";
  EXPECT_EQ(zoomer.measuredCycles, 1u);
}
