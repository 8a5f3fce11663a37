// The OpenGL calls of the engine's frames, counted on a real context on their way to the
// driver (libzs_gl_calls, linked ahead of it): the textures are made once at the build and
// afterwards only overwritten in place, each upload frame carries exactly one tile upload,
// and a frame ends with the buffer swap when double-buffered and with glFinish otherwise.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "diag/debug_console.h"
#include "image/pix16.h"
#include "platform/fake/fake_control.h"
#include "platform/testgl/gl_calls.h"
#include "platform/testgl/offscreen_gl.h"
#include "zoom/tests/fake_window.h"
#include "zoom/zoomer.h"

namespace {

const char* const kCounted[] = {"glGenTextures names", "glDeleteTextures names", "glTexImage2D",
                                "glTexSubImage2D", "glBegin GL_POINTS", "glBegin GL_TRIANGLE_STRIP",
                                "glEnd", "glTexCoord2f", "glVertex3fv", "glFinish", "SwapBuffers"};

// The counts now; SwapBuffers is the fake platform's, which records the call.
std::map<std::string, long> Counts() {
  std::map<std::string, long> counts;
  for (const char* name : kCounted) counts[name] = ZsGlCallCount(name);
  counts["SwapBuffers"] = fake::CountCalls("SwapBuffers");
  return counts;
}

std::map<std::string, long> Since(const std::map<std::string, long>& before) {
  std::map<std::string, long> now = Counts();
  for (auto& [name, count] : now) count -= before.at(name);
  return now;
}

class GlCallsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    ASSERT_TRUE(gl.ok()) << gl.failure();
    glViewport(0, 0, 64, 48);
    glEnable(GL_TEXTURE_2D);
    ASSERT_TRUE(window.Open(640, 480));
    zoomer.console = &console;
    zoomer.window = window.View();
    zoomer.SetSync(SyncMode::NONE);
    ASSERT_TRUE(zoomer.SetImage(&picture));
  }

  // The calls of every frame presented while Frame runs until `cycles` cycles are complete.
  std::vector<std::map<std::string, long>> FramesUntil(uint32_t cycles) {
    std::vector<std::map<std::string, long>> frames;
    std::map<std::string, long> start = Counts();
    zoomer.window.presented = [&] {
      frames.push_back(Since(start));
      start = Counts();
    };
    while (zoomer.cycles < cycles) zoomer.Frame();
    zoomer.window.presented = nullptr;
    return frames;
  }

  OffscreenGL gl{64, 48};
  FakeWindow window;
  DebugConsole console;
  Pix16 picture;
  Zoomer zoomer;
};

TEST_F(GlCallsTest, TheCounterSeesTheCallsOnTheirWayToTheDriver) {
  const long before = ZsGlCallCount("glFinish");
  glFinish();
  EXPECT_EQ(ZsGlCallCount("glFinish"), before + 1) << "the counter does not come before the driver";
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "the call reached the driver";
}

TEST_F(GlCallsTest, TexturesAreMadeOnceThenOnlyOverwrittenInPlace) {
  struct Case {
    int width, height, tiles;
  } cases[] = {{768, 512, 6}, {1024, 768, 12}, {1280, 1024, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    std::map<std::string, long> start = Counts();
    ASSERT_TRUE(zoomer.Create(640, 480, c.width, c.height));
    zoomer.SetSpeed(4);
    std::map<std::string, long> build = Since(start);
    EXPECT_EQ(build["glGenTextures names"], 2 * c.tiles) << "both sets";
    EXPECT_EQ(build["glTexImage2D"], 2 * c.tiles);
    EXPECT_EQ(build["glTexSubImage2D"], 0);

    start = Counts();
    FramesUntil(3);
    std::map<std::string, long> run = Since(start);
    EXPECT_EQ(run["glGenTextures names"], 0);
    EXPECT_EQ(run["glDeleteTextures names"], 0);
    EXPECT_EQ(run["glTexImage2D"], 0) << "no texture is made anew while zooming";
    EXPECT_EQ(run["glTexSubImage2D"], 3 * c.tiles) << "one upload per tile and cycle";

    start = Counts();
    zoomer.Destroy();
    EXPECT_EQ(Since(start)["glDeleteTextures names"], 2 * c.tiles);
  }
}

TEST_F(GlCallsTest, EachFrameDrawsThePlaneAndOnlyUploadFramesUploadOneTile) {
  ASSERT_TRUE(zoomer.Create(640, 480, 768, 512));
  zoomer.SetSpeed(2);
  const std::vector<std::map<std::string, long>> frames = FramesUntil(2);
  // Two cycles of 128 strip frames and 6 upload frames.
  ASSERT_EQ(frames.size(), 2u * 134);
  for (size_t f = 0; f < frames.size(); ++f) {
    const size_t k = f % 134;
    const bool upload = k >= 128;
    std::map<std::string, long> frame = frames[f];
    SCOPED_TRACE("frame " + std::to_string(k) + " of cycle " + std::to_string(f / 134));
    EXPECT_EQ(frame["glTexSubImage2D"], upload ? 1 : 0);
    EXPECT_EQ(frame["glBegin GL_POINTS"], upload ? 1 : 0) << "the point that takes the upload in";
    EXPECT_EQ(frame["glTexImage2D"], 0);
    // One strip of four corners per tile drawn; tiles wholly outside the viewport are left out.
    const long strips = frame["glBegin GL_TRIANGLE_STRIP"];
    EXPECT_GE(strips, 1);
    EXPECT_LE(strips, 6);
    EXPECT_EQ(frame["glTexCoord2f"], 4 * strips);
    EXPECT_EQ(frame["glVertex3fv"], 4 * strips);
    EXPECT_EQ(frame["glEnd"], strips + (upload ? 1 : 0));
  }
}

// A picture of many tiles at the screen pace sends each tile row as soon as the strips have
// made its rows, a few tiles with each strip's frame, and leaves the upload frames only the
// last row: never a tile before its rows, every tile once a cycle, the frames of the cycle
// as they were. The counts are worked out by hand from the strips' rows and the grid.
TEST_F(GlCallsTest, AtTheScreenPaceTilesGoUpAsTheStripsMakeTheirRows) {
  const struct {
    int width, height;
    uint32_t speed;
    int columns, tileHeight, tiles, strips, uploadFrames;
    long perStrip, perUploadFrame, lastRow;
  } cases[] = {
      // 640 rows in 128 strips of 5: a tile row every 25.6 strips, one tile a strip.
      {2304, 1280, 2, 9, 256, 45, 128, 6, 1, 2, 9},
      // 1080 rows in 64 strips of 16 or 17; 15 x 9 tiles of 240 rows, three a strip.
      {3840, 2160, 3, 15, 240, 135, 64, 6, 3, 3, 15},
      // 300 rows in 32 strips of 9 or 10; 4 x 3 tiles of 200 rows.
      {1000, 600, 4, 4, 200, 12, 32, 6, 1, 1, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    std::string why;
    ASSERT_TRUE(zoomer.CreateAtSize(640, 480, c.width, c.height, &why, PaceMode::SCREEN)) << why;
    zoomer.SetSpeed(c.speed);
    const std::vector<std::map<std::string, long>> frames = FramesUntil(2);
    const int perCycle = c.strips + c.uploadFrames;
    ASSERT_EQ(frames.size(), 2u * perCycle);
    const long half = c.height / 2;
    for (int cycle = 0; cycle < 2; ++cycle) {
      long sent = 0;
      for (int k = 0; k < perCycle; ++k) {
        const std::map<std::string, long>& frame = frames[cycle * perCycle + k];
        const long uploads = frame.at("glTexSubImage2D");
        EXPECT_EQ(frame.at("glBegin GL_POINTS"), uploads);
        sent += uploads;
        if (k < c.strips - 1) {
          EXPECT_LE(uploads, c.perStrip) << "strip frame " << k;
          // Strip k ends at window row (k + 1) x half / strips: display rows twice that.
          const long rowsMade = 2 * ((k + 1) * half / c.strips);
          EXPECT_LE(sent, c.columns * (rowsMade / c.tileHeight)) << "a tile before its rows, frame " << k;
        } else if (k == c.strips - 1) {
          EXPECT_EQ(uploads, 0) << "the last strip's frame";
          EXPECT_EQ(sent, c.tiles - c.lastRow) << "all but the last tile row";
        } else {
          EXPECT_LE(uploads, c.perUploadFrame) << "upload frame " << k - c.strips;
        }
      }
      EXPECT_EQ(sent, c.tiles) << "every tile once, cycle " << cycle;
    }
  }
}

TEST_F(GlCallsTest, FramesEndWithTheSwapWhenDoubleBufferedAndWithFinishOtherwise) {
  for (bool doubleBuffer : {false, true}) {
    SCOPED_TRACE(doubleBuffer ? "double-buffered" : "single-buffered");
    ASSERT_TRUE(zoomer.Create(640, 480, 768, 512));
    zoomer.SetSpeed(4);
    zoomer.window.doubleBuffer = doubleBuffer;
    zoomer.window.hDC = GetDC(window.View().hWnd);
    const std::vector<std::map<std::string, long>> frames = FramesUntil(1);
    ASSERT_EQ(frames.size(), 38u);
    for (size_t k = 0; k < frames.size(); ++k) {
      std::map<std::string, long> frame = frames[k];
      EXPECT_EQ(frame["SwapBuffers"], doubleBuffer ? 1 : 0) << "frame " << k;
      EXPECT_EQ(frame["glFinish"], doubleBuffer ? 0 : 1) << "frame " << k;
    }
  }
}

}  // namespace
