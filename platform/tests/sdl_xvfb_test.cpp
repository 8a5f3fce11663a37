// The SDL backend on a real X server (run under with_xvfb.sh): the client area a window
// gets, typed keys and the pointer, checked from outside with xwininfo and xdotool.

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/tests/xvfb_window.h"
#include "platform/win32.h"

// Last: Xlib's macros (None, Bool, Status) would clash with the names of the headers above.
#include <X11/Xlib.h>

namespace {

using namespace xvfb_window;

// Handles messages for a moment, so that late ones would show.
void PumpFor(int milliseconds) {
  for (int waited = 0; waited < milliseconds; waited += 10) {
    Pump();
    usleep(10000);
  }
}

int Field(const std::string& text, const std::string& name) {
  const size_t at = text.find(name);
  return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + name.size());
}

class Xvfb : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_NE(RegisterRecordingClass("XvfbTest"), 0); }
  void SetUp() override {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under with_xvfb.sh";
    received.clear();
    title = UniqueTitle("platform-xvfb");
    RECT r{0, 0, 640, 480};
    const DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN;
    AdjustWindowRect(&r, style, FALSE);
    window = CreateWindowEx(0, "XvfbTest", title.c_str(), style, 0, 0, r.right - r.left, r.bottom - r.top,
                            nullptr, nullptr, GetModuleHandle(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return Shell("xwininfo -name '" + title + "' 2>/dev/null").find("IsViewable") != std::string::npos; }))
        << "the window is never mapped";
  }
  void TearDown() override {
    if (context != nullptr) {
      wglMakeCurrent(nullptr, nullptr);
      wglDeleteContext(context);
      context = nullptr;
    }
    DestroyWindow(window);
  }
  bool Received(UINT message, WPARAM wParam) const {
    for (const MSG& m : received)
      if (m.message == message && m.wParam == wParam) return true;
    return false;
  }

  std::string title;
  HWND window = nullptr;
};

TEST_F(Xvfb, A640By480WindowGetsA640By480ClientArea) {
  const std::string info = Shell("xwininfo -name '" + title + "'");
  EXPECT_EQ(Field(info, "Width: "), 640) << info;
  EXPECT_EQ(Field(info, "Height: "), 480) << info;
  RECT client{};
  ASSERT_TRUE(GetClientRect(window, &client));
  EXPECT_EQ(client.right, 640);
  EXPECT_EQ(client.bottom, 480);
  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  EXPECT_TRUE(SwapBuffers(GetDC(window)));
}

TEST_F(Xvfb, TypedKeysArriveAsCharactersAndEscapeAs27) {
  POINT inside{20, 20};
  ClientToScreen(window, &inside);
  Shell("xdotool mousemove --sync " + std::to_string(inside.x) + " " + std::to_string(inside.y));
  Shell("xdotool key p Escape Up");
  EXPECT_TRUE(PumpUntil([&] { return Received(WM_CHAR, 'p') && Received(WM_CHAR, 27) && Received(WM_KEYDOWN, VK_UP); }))
      << "typed p, Escape and the up arrow never arrived";
  EXPECT_TRUE(Received(WM_KEYDOWN, VK_ESCAPE));
}

TEST_F(Xvfb, TheCursorPositionFollowsThePointerAndSetCursorPosMovesIt) {
  POINT inside{100, 120};
  ClientToScreen(window, &inside);
  Shell("xdotool mousemove --sync " + std::to_string(inside.x) + " " + std::to_string(inside.y));
  POINT p{};
  EXPECT_TRUE(PumpUntil([&] { GetCursorPos(&p); return p.x == inside.x && p.y == inside.y; }))
      << "expected " << inside.x << "," << inside.y << " got " << p.x << "," << p.y;

  POINT target{320, 240};
  ClientToScreen(window, &target);
  ASSERT_TRUE(SetCursorPos(target.x, target.y));
  const std::string location = Shell("xdotool getmouselocation");
  EXPECT_EQ(Field(location, "x:"), target.x) << location;
  EXPECT_EQ(Field(location, "y:"), target.y) << location;
  GetCursorPos(&p);
  EXPECT_EQ(p.x, target.x);
  EXPECT_EQ(p.y, target.y);
}

TEST_F(Xvfb, ARightClickArrivesWithClientCoordinates) {
  POINT inside{33, 44};
  ClientToScreen(window, &inside);
  Shell("xdotool mousemove --sync " + std::to_string(inside.x) + " " + std::to_string(inside.y) + " click 3");
  const MSG* press = nullptr;
  EXPECT_TRUE(PumpUntil([&] {
    for (const MSG& m : received)
      if (m.message == WM_RBUTTONDOWN) press = &m;
    return press != nullptr;
  }));
  ASSERT_NE(press, nullptr);
  EXPECT_EQ(LOWORD(press->lParam), 33);
  EXPECT_EQ(HIWORD(press->lParam), 44);
}

// The focus taken and given straight back, as a window manager does when it passes it
// through a window of its own (a box of the program's that closed, say): the program
// stays the active one and hears nothing of it. Only a focus that stays away deactivates.
TEST_F(Xvfb, TheFocusTakenAndGivenStraightBackLeavesTheProgramActive) {
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  std::string id = Shell("xdotool search --name '^" + title + "$' | head -1");
  const Window ours = std::strtoul(id.c_str(), nullptr, 10);
  ASSERT_NE(ours, 0u) << "no window named " << title;
  const Window other = XCreateSimpleWindow(display, DefaultRootWindow(display), 700, 0, 10, 10, 0, 0, 0);
  XMapWindow(display, other);
  XSync(display, False);
  auto focus = [&](Window w) {
    XSetInputFocus(display, w, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
  };
  focus(ours);
  PumpFor(300);
  // The window really follows the X focus: away, and back.
  received.clear();
  focus(other);
  ASSERT_TRUE(PumpUntil([&] { return Received(WM_ACTIVATEAPP, 0); })) << "no deactivation for a focus that went away";
  focus(ours);
  ASSERT_TRUE(PumpUntil([&] { return Received(WM_ACTIVATEAPP, 1); })) << "no activation for the focus back";
  PumpFor(300);
  received.clear();
  focus(other);
  focus(ours);
  PumpFor(500);
  EXPECT_FALSE(Received(WM_ACTIVATEAPP, 0)) << "deactivated by a focus that came straight back";
  EXPECT_FALSE(Received(WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0)));
  XDestroyWindow(display, other);
  XCloseDisplay(display);
}

// A failed X request is the program's loss, not its end: Xlib's own handler would exit.
// The request here fails for certain: the focus of a window that was never mapped.
TEST_F(Xvfb, AFailedXRequestIsWrittenDownAndTheRunGoesOn) {
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  const Window hidden = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
  ::testing::internal::CaptureStderr();
  XSetInputFocus(display, hidden, RevertToNone, CurrentTime);
  XSync(display, False);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("X error BadMatch"), std::string::npos) << said;
  EXPECT_NE(said.find("X_SetInputFocus"), std::string::npos) << said;
  XDestroyWindow(display, hidden);
  XCloseDisplay(display);
  // The layer's own connection still works.
  EXPECT_TRUE(SetWindowText(window, "still here"));
  EXPECT_TRUE(PumpUntil([&] { return Shell("xwininfo -name 'still here' 2>/dev/null").find("IsViewable") != std::string::npos; }));
}

}  // namespace
