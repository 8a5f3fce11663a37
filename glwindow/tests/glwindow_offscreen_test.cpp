// The real window path over SDL's offscreen driver: no X server, a real OpenGL context.
// Run twice by CTest: as the driver is, and with GL_EXT_packed_pixels removed from its
// list (ZS_EXPECT_PACKED_PIXELS=0).

#include <GL/gl.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "glwindow/gl_state.h"
#include "glwindow/tests/forwarding_proc.h"

namespace glwindow_test {
namespace {

int quitCalls = 0;
void CountQuit() { ++quitCalls; }

bool PackedPixelsExpected() {
  const char* value = std::getenv("ZS_EXPECT_PACKED_PIXELS");
  return value == nullptr || std::string(value) != "0";
}

class OffscreenWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GLwindowErrors() = ErrorRecord();
    window = std::make_unique<GLwindow>();
    target = window.get();
    window->log = log.file();
    GLwindowErrors().log = log.file();
    quitCalls = 0;
    quitAfterMissingExtension = &CountQuit;
  }
  void TearDown() override {
    window.reset();
    UnregisterClass("GLwindow", GetModuleHandle(nullptr));
    target = nullptr;
    GLwindowErrors().log = nullptr;
    quitAfterMissingExtension = nullptr;
  }

  MemoryLog log;
  std::unique_ptr<GLwindow> window;
};

TEST_F(OffscreenWindowTest, WindowedGivesACurrentContextAndLogsTheDriver) {
  ASSERT_TRUE(window->Init(ForwardingProc, "zoomscape", nullptr, nullptr)) << GLwindowErrors().Text();
  ASSERT_TRUE(window->Windowed(640, 480)) << GLwindowErrors().Text();
  ASSERT_EQ(lastCreateResult, 1) << GLwindowErrors().Text();
  ASSERT_NE(window->hWnd, nullptr);
  ASSERT_NE(window->hDC, nullptr);
  ASSERT_NE(window->hRC, nullptr);
  EXPECT_EQ(wglGetCurrentContext(), window->hRC);
  EXPECT_EQ(window->width, 640);
  EXPECT_EQ(window->height, 480);
  ASSERT_NE(glGetString(GL_VERSION), nullptr);

  const std::string text = log.Text();
  for (const char* piece : {"GLwindow::Windowed 640 x 480 \n\n[Pixel Format Enumeration]\nID  1: flags: ",
                            "\n\nCurrent pixel format: \nID ", "GL_VENDOR:     ", "GL_RENDERER:   ",
                            "GL_VERSION:    ", "GL_EXTENSIONS: "})
    EXPECT_NE(text.find(piece), std::string::npos) << "missing '" << piece << "' in\n" << text;
  // The chosen format is described from what the context really got.
  EXPECT_TRUE(window->pfd.dwFlags & PFD_SUPPORT_OPENGL);
  EXPECT_GE(window->pfd.cColorBits, 16);
  const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  EXPECT_NE(text.find("GL_RENDERER:   " + renderer + " \n"), std::string::npos);
  EXPECT_NE(text.rfind(" \n\n"), std::string::npos);

  // The context really draws: a cleared colour reads back.
  glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glFinish();
  unsigned char pixel[4] = {};
  glReadPixels(320, 240, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  EXPECT_EQ(pixel[0], 0);
  EXPECT_EQ(pixel[1], 255);
  EXPECT_EQ(pixel[2], 0);

  window->Destroy();
  EXPECT_EQ(window->hWnd, nullptr);
  EXPECT_EQ(window->hRC, nullptr);
  EXPECT_EQ(wglGetCurrentContext(), nullptr);
}

TEST_F(OffscreenWindowTest, InitGLStateFindsPackedPixelsOrShowsTheBoxAndQuits) {
  ASSERT_TRUE(window->Init(ForwardingProc, "zoomscape", nullptr, nullptr)) << GLwindowErrors().Text();
  ASSERT_TRUE(window->Windowed(640, 480)) << GLwindowErrors().Text();
  const bool expected = PackedPixelsExpected();
  EXPECT_EQ(GLwindow::IsExtensionSupported("GL_EXT_packed_pixels"), expected);
  EXPECT_TRUE(InitGLState(window->hWnd));
  // The box cannot be shown without a display; its text goes to standard error and the
  // program's quit routine follows.
  EXPECT_EQ(quitCalls, expected ? 0 : 1);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
}

TEST_F(OffscreenWindowTest, ScreenModesAndDesktopComeFromTheDriver) {
  EXPECT_GT(window->desktop.width, 0u);
  EXPECT_GT(window->desktop.height, 0u);
  EXPECT_GE(window->EnumScreenModes(), 1);
  EXPECT_EQ(log.Text().rfind("[Screen Mode Enumeration]\noriginal  : ", 0), 0u) << log.Text();
}

}  // namespace
}  // namespace glwindow_test
