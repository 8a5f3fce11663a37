// The GLwindow on a real X server with a window manager and three display modes (run
// under platform/tests/with_xvfb.sh): fullscreen switches the display, windowed gives it back.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "glwindow/tests/forwarding_proc.h"

namespace glwindow_test {
namespace {

// Takes the text between "current " and the next comma in xrandr's first line. Without that marker
// the raw output comes back, empty if xrandr printed nothing, so a comparison with a size fails
// and the message shows what was read.
std::string ScreenSize() {
  std::string out;
  if (FILE* pipe = popen("xrandr 2>/dev/null | head -1", "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  const size_t at = out.find("current ");
  // For "current 1024 x 768," the comma is 18 characters after `at`; less the 8 of "current ",
  // that leaves the 10 of "1024 x 768".
  return at == std::string::npos ? out : out.substr(at + 8, out.find(',', at) - at - 8);
}

// Checks the condition before the deadline, so one that already holds passes at once. Messages are
// dispatched between checks, letting the window's handlers run while the test waits.
template <typename Condition>
bool PumpUntil(Condition done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  MSG msg{};
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    usleep(10000);
  }
  return true;
}

class XvfbWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here skips the test body, but TearDown still runs, with `window` still null.
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under with_xvfb.sh";
    GLwindowErrors() = ErrorRecord();
    window = std::make_unique<GLwindow>();
    target = window.get();
    window->log = log.file();
    GLwindowErrors().log = log.file();
    ASSERT_TRUE(window->Init(ForwardingProc, "glwindow-xvfb", nullptr, nullptr)) << GLwindowErrors().Text();
  }
  void TearDown() override {
    // The window must go first: a class cannot be unregistered while one of its windows exists.
    window.reset();
    UnregisterClass("GLwindow", GetModuleHandle(nullptr));
    target = nullptr;
    GLwindowErrors().log = nullptr;
  }

  // Declared before `window` so that it is destroyed after it; the window holds this log's file.
  MemoryLog log;
  std::unique_ptr<GLwindow> window;
};

TEST_F(XvfbWindowTest, FullScreenSwitchesTheDisplayAndWindowedGivesItBack) {
  // The starting size is a precondition: the later check for a restored desktop compares with the
  // same 1024 x 768.
  ASSERT_EQ(ScreenSize(), "1024 x 768");
  const ScreenMode mode{640, 480, 16, 0};
  ASSERT_TRUE(window->FullScreen(mode)) << GLwindowErrors().Text();
  EXPECT_EQ(lastCreateResult, 1) << GLwindowErrors().Text();
  EXPECT_TRUE(window->fullScreen);
  EXPECT_NE(window->hRC, nullptr);
  EXPECT_TRUE(PumpUntil([] { return ScreenSize() == "640 x 480"; })) << "screen is " << ScreenSize();
  EXPECT_TRUE(PumpUntil([&] { return window->width == 640 && window->height == 480; }))
      << window->width << " x " << window->height;
  EXPECT_EQ(window->screen, mode);

  ASSERT_TRUE(window->Windowed(800, 600)) << GLwindowErrors().Text();
  EXPECT_FALSE(window->fullScreen);
  EXPECT_TRUE(PumpUntil([] { return ScreenSize() == "1024 x 768"; })) << "screen is " << ScreenSize();
  EXPECT_TRUE(PumpUntil([&] { return window->width == 800 && window->height == 600; }))
      << window->width << " x " << window->height;
  EXPECT_NE(log.Text().find("GLwindow::FullScreen 640 x 480, 16 bit @ 0 Hz \n\n[Pixel Format Enumeration]\n"),
            std::string::npos);
}

TEST_F(XvfbWindowTest, ASizeTheDisplayLacksTakesTheClosestModeAndTheDestructorGivesTheDesktopBack) {
  ASSERT_TRUE(window->FullScreen({1000, 700, 16, 0})) << GLwindowErrors().Text();
  // The display takes one of its own modes; the window covers it.
  const int width = GetDeviceCaps(GetDC(nullptr), HORZRES);
  // Either neighbouring mode is accepted for 1000 x 700; the window must then match whichever was
  // taken.
  EXPECT_TRUE(width == 1024 || width == 800) << width;
  EXPECT_TRUE(PumpUntil([&] { return window->width == width; })) << window->width << " for " << width;
  window.reset();
  // Cleared before pumping again, since the object it pointed to is gone. TearDown's own reset
  // then finds a null pointer and does nothing.
  target = nullptr;
  EXPECT_TRUE(PumpUntil([] { return ScreenSize() == "1024 x 768"; })) << "screen is " << ScreenSize();
}

}  // namespace
}  // namespace glwindow_test
