// The picture hash, and the pictures made again without a window against those the zoom
// engine made on a real OpenGL context.
#include <gtest/gtest.h>
#include <xxhash.h>

#include <string>
#include <vector>

#include "flight/flight_file.h"
#include "flight/synthesis.h"
#include "image/pix16.h"
#include "platform/fake/fake_control.h"
#include "platform/testgl/offscreen_gl.h"
#include "zoom/tests/fake_window.h"
#include "zoom/zoomer.h"

namespace {

TEST(PictureHash, TheNextPicturesWordsLittleEndianRowAfterRow) {
  Pix16 picture;
  ASSERT_TRUE(picture.SetSize(4, 2));
  const uint16_t words[8] = {0x1234, 0x7fff, 0x0001, 0x0a0b, 0x0000, 0x4321, 0x00ff, 0x7e00};
  std::copy(words, words + 8, picture.next);
  std::fill(picture.current, picture.current + 8, uint16_t{0x5555});
  const unsigned char bytes[16] = {0x34, 0x12, 0xff, 0x7f, 0x01, 0x00, 0x0b, 0x0a,
                                   0x00, 0x00, 0x21, 0x43, 0xff, 0x00, 0x00, 0x7e};
  const uint64_t expected = XXH3_64bits(bytes, sizeof bytes);
  EXPECT_EQ(PictureHash(picture), expected);
  // The current picture plays no part; the last pixel does.
  std::fill(picture.current, picture.current + 8, uint16_t{0x2222});
  EXPECT_EQ(PictureHash(picture), expected);
  picture.next[7] ^= 1;
  EXPECT_NE(PictureHash(picture), expected);
}

class SynthesisTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    ASSERT_TRUE(gl.ok()) << "no off-screen OpenGL context";
    glViewport(0, 0, 64, 48);
    glEnable(GL_TEXTURE_2D);
    ASSERT_TRUE(window.Open(640, 480));
    zoomer.window = window.View();
    zoomer.SetSync(SyncMode::NONE);
    ASSERT_TRUE(zoomer.SetImage(&picture));
  }

  // Flies `cycles` cycles with the engine, steered through the focus source along a
  // wandering path, and returns what a recorder would have written.
  FlightSegment Fly(int width, int height, uint32_t speed, uint32_t grown, uint32_t cycles) {
    FlightSegment s;
    s.seed = 20261223u;
    s.pictureWidth = width;
    s.pictureHeight = height;
    s.grown = grown;
    picture.seed = s.seed;
    EXPECT_TRUE(zoomer.Create(640, 480, width, height));
    zoomer.SetSpeed(speed);
    if (grown > 0) zoomer.GrowStart(grown);
    zoomer.window.focusSource = [=](uint32_t cycle, int32_t* x, int32_t* y) {
      // At the centre while the speck grows, then small moves that keep it in view.
      *x = width / 4 + (cycle < 6 ? 0 : static_cast<int32_t>(cycle * 3 % 5) - 2);
      *y = height / 4 + (cycle < 6 ? 0 : static_cast<int32_t>(cycle * 2 % 5) - 2);
      return true;
    };
    zoomer.window.pictureFinished = [&](uint32_t cycle) {
      s.cycles.push_back({cycle, picture.focusX, picture.focusY, PictureHash(picture)});
    };
    while (zoomer.cycles < cycles) zoomer.Frame();
    return s;
  }

  OffscreenGL gl{64, 48};
  FakeWindow window;
  Pix16 picture;
  Zoomer zoomer;
};

TEST_F(SynthesisTest, MakesTheEnginesPicturesAgainWithoutAWindow) {
  struct Case {
    int width, height;
    uint32_t speed, grown;
  };
  // Past the tenth cycle, where the noise levels start to step; with and without growth.
  const Case cases[] = {{768, 512, 4, 0}, {1024, 768, 3, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " grown " + std::to_string(c.grown));
    const FlightSegment s = Fly(c.width, c.height, c.speed, c.grown, 13);
    ASSERT_EQ(s.cycles.size(), 13u);
    for (size_t i = 1; i < s.cycles.size(); ++i) {
      EXPECT_NE(s.cycles[i].hash, s.cycles[i - 1].hash) << "a flight into nothing";
    }
    FlightSynthesis synthesis;
    ASSERT_TRUE(synthesis.Start(s));
    for (const FlightCycle& cycle : s.cycles) {
      synthesis.Cycle(cycle.focusX, cycle.focusY);
      EXPECT_EQ(HashText(synthesis.Hash()), HashText(cycle.hash)) << "cycle " << cycle.cycle;
    }
    uint32_t failed = 99;
    EXPECT_TRUE(CheckSegmentHashes(s, &failed));
  }
}

TEST_F(SynthesisTest, AnyChangeToTheRecordIsFoundAtItsCycle) {
  const FlightSegment flown = Fly(768, 512, 4, 0, 12);
  ASSERT_EQ(flown.cycles.size(), 12u);
  struct Case {
    const char* what;
    void (*change)(FlightSegment*);
    uint32_t cycle;
  };
  const Case cases[] = {
      {"a hash", [](FlightSegment* s) { s->cycles[7].hash ^= 0x100; }, 7},
      {"a focus", [](FlightSegment* s) { s->cycles[4].focusX += 1; }, 4},
      {"the seed", [](FlightSegment* s) { s->seed += 1; }, 0},
      {"the growth", [](FlightSegment* s) { s->grown = 1; }, 0},
      {"a focus after the levels step", [](FlightSegment* s) { s->cycles[11].focusY -= 1; }, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FlightSegment s = flown;
    c.change(&s);
    uint32_t failed = 99;
    EXPECT_FALSE(CheckSegmentHashes(s, &failed));
    EXPECT_EQ(failed, c.cycle);
  }
}

}  // namespace
