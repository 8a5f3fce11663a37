// The SDL backend on a real X server with a window manager and extra display modes (run
// under with_xvfb.sh with WITH_XVFB_MODES=1 WITH_XVFB_WM=1): display switches for a
// fullscreen window, and focus and minimising as activation messages.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/tests/xvfb_window.h"
#include "platform/win32.h"

namespace {

using namespace xvfb_window;

// Handles messages for a moment, so that late ones would show.
void PumpFor(int milliseconds) {
  // The time is counted in sleeps of 10 ms, so PumpFor(200) pumps 20 times and lasts at least 200
  // ms; the time spent handling messages comes on top.
  for (int waited = 0; waited < milliseconds; waited += 10) {
    Pump();
    usleep(10000);
  }
}

// Asks the X server through xrandr, not the platform layer. From "Screen 0: ..., current 1024 x
// 768, maximum ..." it cuts what lies between "current " (8 characters) and the next comma: "1024
// x 768". Without that word the whole output is returned, so a failed check prints it.
std::string ScreenSize() {
  const std::string out = Shell("xrandr 2>/dev/null | head -1");
  const size_t at = out.find("current ");
  return at == std::string::npos ? out : out.substr(at + 8, out.find(',', at) - at - 8);
}

// Counts since the last received.clear(). wParam must match whole, so for WM_ACTIVATE both the
// state and the minimised flag in the high word count.
int Count(UINT message, WPARAM wParam) {
  int n = 0;
  for (const MSG& m : received) n += m.message == message && m.wParam == wParam ? 1 : 0;
  return n;
}

// Index of the first message of that kind, -1 for none.
int IndexOf(UINT message, WPARAM wParam) {
  for (size_t i = 0; i < received.size(); ++i)
    if (received[i].message == message && received[i].wParam == wParam) return static_cast<int>(i);
  // Being below every real index, -1 on the right of an EXPECT_LT fails the check, but on the left
  // it passes: there the message's presence needs a check of its own.
  return -1;
}

class XvfbWithWindowManager : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_NE(RegisterRecordingClass("XvfbWmTest"), 0); }
  void SetUp() override {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under with_xvfb.sh";
    // The record is global to the program and would still hold the messages of the test before.
    received.clear();
    title = UniqueTitle("platform-wm");
  }
  void TearDown() override {
    // Runs after a failed ASSERT too, when there may be no window yet or the mode may still be
    // changed. The next test relies on finding the desktop's mode.
    if (IsWindow(window)) DestroyWindow(window);
    ChangeDisplaySettings(nullptr, 0);
  }
  HWND Open(DWORD style, DWORD exStyle, int width, int height) {
    // Width and height are those of the client area. The rectangle grows by the frame the styles
    // call for, and its left and top can become negative, hence the differences below.
    RECT r{0, 0, width, height};
    AdjustWindowRectEx(&r, style, FALSE, exStyle);
    window = CreateWindowEx(exStyle, "XvfbWmTest", title.c_str(), style, 0, 0, r.right - r.left,
                            r.bottom - r.top, nullptr, nullptr, GetModuleHandle(nullptr), nullptr);
    return window;
  }
  // A window that xwininfo cannot find gives no output, which also reads as not viewable.
  bool Viewable() {
    return Shell("xwininfo -name '" + title + "' 2>/dev/null").find("IsViewable") != std::string::npos;
  }
  std::string XWindowId() {
    // xdotool takes the name as a pattern; the anchors keep out longer titles that contain this
    // one. The line end is stripped because the id goes into further command lines.
    std::string id = Shell("xdotool search --name '^" + title + "$' 2>/dev/null | head -1");
    while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
    return id;
  }

  std::string title;
  HWND window = nullptr;
};

TEST_F(XvfbWithWindowManager, AFullscreenWindowSwitchesTheDisplayAndTheDesktopModeComesBack) {
  ASSERT_EQ(ScreenSize(), "1024 x 768");
  DEVMODE mode{};
  mode.dmSize = sizeof mode;
  mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;
  mode.dmPelsWidth = 640;
  mode.dmPelsHeight = 480;
  mode.dmBitsPerPel = 16;
  // The mode comes before the window: a WS_POPUP window covers the display in whatever changed
  // mode is in force when it is made.
  ASSERT_EQ(ChangeDisplaySettings(&mode, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
  ASSERT_NE(Open(WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, WS_EX_TOPMOST, 640, 480), nullptr);
  EXPECT_TRUE(PumpUntil([&] { return ScreenSize() == "640 x 480"; })) << "screen is " << ScreenSize();
  // The layer's own figure has to agree with what xrandr reported.
  EXPECT_EQ(GetDeviceCaps(GetDC(nullptr), HORZRES), 640);
  RECT client{};
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, 640);
  EXPECT_EQ(client.bottom, 480);

  EXPECT_EQ(ChangeDisplaySettings(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
  EXPECT_TRUE(PumpUntil([&] { return ScreenSize() == "1024 x 768"; })) << "screen is " << ScreenSize();
}

TEST_F(XvfbWithWindowManager, AFullscreenWindowGivesTheModeBackWhileMinimisedAndTakesItAgain) {
  DEVMODE mode{};
  mode.dmSize = sizeof mode;
  mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
  mode.dmPelsWidth = 800;
  mode.dmPelsHeight = 600;
  ASSERT_EQ(ChangeDisplaySettings(&mode, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
  ASSERT_NE(Open(WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, WS_EX_TOPMOST, 800, 600), nullptr);
  ASSERT_TRUE(PumpUntil([&] { return ScreenSize() == "800 x 600"; })) << "screen is " << ScreenSize();
  PumpFor(200);
  const std::string id = XWindowId();
  ASSERT_FALSE(id.empty());

  // What a fullscreen window does when the program loses activation: plain styles,
  // minimised, the desktop's mode.
  SetWindowLong(window, GWL_EXSTYLE, 0);
  SetWindowLong(window, GWL_STYLE, static_cast<LONG>(WS_VISIBLE | WS_CLIPCHILDREN));
  ShowWindow(window, SW_MINIMIZE);
  ChangeDisplaySettings(nullptr, 0);
  // Both must hold in the same round, since the mode switch and the hiding can finish in either
  // order.
  EXPECT_TRUE(PumpUntil([&] { return ScreenSize() == "1024 x 768" && !Viewable(); }))
      << "screen is " << ScreenSize();

  // And when it is activated again: the mode and the popup styles back.
  received.clear();
  Shell("xdotool windowactivate " + id);
  ASSERT_TRUE(PumpUntil([&] { return Count(WM_ACTIVATEAPP, 1) > 0; })) << "no activation";
  // The mode has to be in force before WS_POPUP returns below, as when the window was first
  // opened.
  ASSERT_EQ(ChangeDisplaySettings(&mode, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
  SetWindowLong(window, GWL_EXSTYLE, static_cast<LONG>(WS_EX_TOPMOST));
  SetWindowLong(window, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN));
  EXPECT_TRUE(PumpUntil([&] { return ScreenSize() == "800 x 600" && Viewable(); }))
      << "screen is " << ScreenSize();
  RECT client{};
  EXPECT_TRUE(PumpUntil([&] { GetClientRect(window, &client); return client.right == 800 && client.bottom == 600; }))
      << client.right << " x " << client.bottom;
}

TEST_F(XvfbWithWindowManager, MinimisingAndRestoringByTheWindowManagerBecomeActivationMessages) {
  ASSERT_NE(Open(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 320, 240), nullptr);
  ASSERT_TRUE(PumpUntil([&] { return Viewable(); }));
  PumpFor(200);
  const std::string id = XWindowId();
  ASSERT_FALSE(id.empty());
  received.clear();

  Shell("xdotool windowminimize " + id);
  ASSERT_TRUE(PumpUntil([&] { return Count(WM_ACTIVATEAPP, 0) > 0; })) << "no deactivation";
  // The high word tells whether the window was already minimised when it lost activation. Either
  // order is accepted; the one not found is -1, so the max below picks the one that came.
  const int inactive = IndexOf(WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 1));
  const int inactiveShown = IndexOf(WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0));
  EXPECT_TRUE(inactive >= 0 || inactiveShown >= 0);
  EXPECT_LT(std::max(inactive, inactiveShown), IndexOf(WM_ACTIVATEAPP, 0)) << "WM_ACTIVATE comes first";

  received.clear();
  Shell("xdotool windowactivate " + id);
  // Waits for the later of the two messages, so WM_ACTIVATEAPP must already be recorded when it is
  // counted.
  ASSERT_TRUE(PumpUntil([&] { return Count(WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0)) > 0; })) << "no activation";
  EXPECT_EQ(Count(WM_ACTIVATEAPP, 1), 1);
  EXPECT_LT(IndexOf(WM_ACTIVATEAPP, 1), IndexOf(WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0)));
}

TEST_F(XvfbWithWindowManager, MinimisingFromTheProgramDeactivatesOnce) {
  ASSERT_NE(Open(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 320, 240), nullptr);
  ASSERT_TRUE(PumpUntil([&] { return Viewable(); }));
  PumpFor(200);
  received.clear();
  ShowWindow(window, SW_MINIMIZE);
  // Nothing has been pumped since ShowWindow, so a message left in the queue would not be counted
  // here.
  EXPECT_EQ(Count(WM_ACTIVATEAPP, 0), 1) << "sent before ShowWindow returns";
  EXPECT_TRUE(PumpUntil([&] { return !Viewable(); })) << "the window manager never hid it";
  PumpFor(300);
  EXPECT_EQ(Count(WM_ACTIVATEAPP, 0), 1) << "the system's own minimise and focus events add nothing";
  EXPECT_EQ(Count(WM_ACTIVATEAPP, 1), 0);
}

}  // namespace
