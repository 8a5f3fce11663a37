// A notice drawn with a real OpenGL context over a frame: the box darkens, the letters are
// white, the rest of the frame and the OpenGL state the frames rely on stay as they were.

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <array>
#include <cmath>
#include <vector>

#include "osd/notice_draw.h"
#include "osd/notice_layout.h"
#include "platform/testgl/offscreen_gl.h"

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 400;
// The frame behind the notice, in 8-bit channels.
constexpr float kBack[3] = {200.0f / 255, 100.0f / 255, 40.0f / 255};

using Rgb = std::array<int, 3>;

Rgb PixelAt(const std::vector<unsigned char>& rgba, int x, int yFromTop) {
  const size_t at = (static_cast<size_t>(kHeight - 1 - yFromTop) * kWidth + x) * 4;
  return {rgba[at], rgba[at + 1], rgba[at + 2]};
}

void ExpectNear(const Rgb& got, const Rgb& expected, const char* what) {
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], expected[c], 2) << what << " channel " << c;
}

// A lit pixel of the layout and a pixel of the box that no letter covers.
void PickPixels(const NoticeLayout& layout, int* litX, int* litY, int* darkX, int* darkY) {
  *litX = layout.pixels.front().x;
  *litY = layout.pixels.front().y;
  *darkX = layout.box.x + 1;
  *darkY = layout.box.y + 1;
}

TEST(NoticeDraw, DarkensTheBoxPaintsTheLettersAndLeavesTheRestAndTheStateAlone) {
  OffscreenGL gl(kWidth, kHeight);
  ASSERT_TRUE(gl.ok()) << gl.failure();
  struct Case {
    float opacity;
  };
  for (const Case c : {Case{1.0f}, Case{0.5f}}) {
    SCOPED_TRACE(c.opacity);
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(kBack[0], kBack[1], kBack[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // What a frame leaves: textures and back-face culling on, a matrix of its own on each
    // stack.
    glEnable(GL_TEXTURE_2D);
    glFrontFace(GL_CCW);
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glScalef(0.5f, 0.5f, 1.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.25f, 0.0f, 0.0f);
    const NoticeLayout layout = LayoutNotice("paused", kWidth, kHeight);
    ASSERT_EQ(layout.unit, 2);
    DrawNotice(layout, c.opacity, kWidth, kHeight);
    glFinish();
    std::vector<unsigned char> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());

    int litX = 0, litY = 0, darkX = 0, darkY = 0;
    PickPixels(layout, &litX, &litY, &darkX, &darkY);
    const Rgb back{200, 100, 40};
    // The box lets 1 - 0.6 x opacity of the picture through; the letters are white over it.
    const float through = 1.0f - 0.6f * c.opacity;
    const Rgb dark{static_cast<int>(std::lround(200 * through)), static_cast<int>(std::lround(100 * through)),
                   static_cast<int>(std::lround(40 * through))};
    Rgb lit{};
    for (int k = 0; k < 3; ++k) lit[k] = static_cast<int>(std::lround(255 * c.opacity + dark[k] * (1 - c.opacity)));
    ExpectNear(PixelAt(rgba, darkX, darkY), dark, "the box");
    ExpectNear(PixelAt(rgba, litX, litY), lit, "a letter");
    ExpectNear(PixelAt(rgba, 5, 5), back, "above the box");
    ExpectNear(PixelAt(rgba, layout.box.x - 1, layout.box.y + 4), back, "beside the box");

    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLfloat projection[16], modelview[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    EXPECT_FLOAT_EQ(projection[0], 0.5f);
    EXPECT_FLOAT_EQ(modelview[12], 0.25f);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
}

}  // namespace
