// The fullscreen at the desktop's own mode on the scripted platform: no display-mode change,
// the window and its OpenGL context kept, and the way back to the window.

#include "glwindow/tests/fake_fixture.h"

namespace glwindow_test {
namespace {

// Both style constants are compared for equality with the window's whole style, so a bit gained or
// lost on the way in or out fails the test.
constexpr DWORD kWindowed = WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN;
constexpr DWORD kPopup = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;

using DesktopTest = FakeWindowTest;

int ClientWidth(const fake::WindowState& s) { return s.client.right - s.client.left; }
int ClientHeight(const fake::WindowState& s) { return s.client.bottom - s.client.top; }

TEST_F(DesktopTest, AWindowCoversTheScreenWithoutAModeChangeAndComesBack) {
  // The constructor reads the desktop mode, so the mode is scripted first and the window is then
  // built anew in place of the fixture's.
  fake::SetDesktopMode({1280, 1024, 32, 60});
  window = std::make_unique<GLwindow>();
  target = window.get();
  AttachLog();
  InitWindow();
  ASSERT_TRUE(window->Windowed(640, 480));
  // Equal handles later show that the window was restyled in place. A new window would have
  // brought a new context and lost the OpenGL state held in the old one.
  const HWND first = window->hWnd;
  const HGLRC context = window->hRC;
  fake::ClearCalls();

  ASSERT_TRUE(window->DesktopFullScreen());
  Pump();
  fake::WindowState state = fake::GetWindowState(window->hWnd);
  EXPECT_EQ(window->hWnd, first);
  EXPECT_EQ(window->hRC, context);
  EXPECT_EQ(fake::CountCalls("CreateWindowEx"), 0);
  EXPECT_EQ(fake::CountCalls("ChangeDisplaySettings"), 0);
  EXPECT_EQ(state.style, kPopup);
  EXPECT_EQ(state.client.left, 0);
  EXPECT_EQ(state.client.top, 0);
  EXPECT_EQ(ClientWidth(state), 1280);
  EXPECT_EQ(ClientHeight(state), 1024);
  EXPECT_EQ(window->width, 1280);
  EXPECT_EQ(window->height, 1024);
  EXPECT_TRUE(window->desktopFullScreen);
  EXPECT_FALSE(window->fullScreen);
  // Losing the activation changes nothing: there is no mode to give back.
  fake::ClearCalls();
  // A zero wParam means deactivation. In a real fullscreen mode the same message minimises the
  // window and restores the desktop mode.
  window->OnACTIVATEAPP(window->hWnd, 0, 0);
  EXPECT_EQ(fake::CountCalls("ChangeDisplaySettings"), 0);
  EXPECT_EQ(fake::CountCalls("ShowWindow"), 0);

  ASSERT_TRUE(window->Windowed(640, 480));
  Pump();
  state = fake::GetWindowState(window->hWnd);
  EXPECT_EQ(window->hWnd, first);
  EXPECT_EQ(window->hRC, context);
  EXPECT_EQ(state.style, kWindowed);
  EXPECT_EQ(ClientWidth(state), 640);
  EXPECT_EQ(ClientHeight(state), 480);
  EXPECT_FALSE(window->desktopFullScreen);
  // The count runs from before the deactivation, so it covers both that message and the return to
  // the window.
  EXPECT_EQ(fake::CountCalls("ChangeDisplaySettings"), 0);
  EXPECT_NE(log.Text().find("GLwindow::DesktopFullScreen 1280 x 1024 \n\n"), std::string::npos) << log.Text();
}

TEST_F(DesktopTest, FromAFullscreenModeTheDesktopGetsItsModeBackFirst) {
  InitWindow();
  ASSERT_TRUE(window->FullScreen({640, 480, 16, 0}));
  // Without this the later check for 1024 would prove nothing, since 1024 x 768 is also where the
  // display started.
  ASSERT_EQ(fake::CurrentMode().width, 640u);
  ASSERT_TRUE(window->DesktopFullScreen());
  Pump();
  EXPECT_FALSE(window->fullScreen);
  EXPECT_TRUE(window->desktopFullScreen);
  EXPECT_EQ(fake::CurrentMode().width, 1024u);
  const fake::WindowState state = fake::GetWindowState(window->hWnd);
  EXPECT_EQ(state.style, kPopup);
  EXPECT_EQ(ClientWidth(state), 1024);
  EXPECT_EQ(ClientHeight(state), 768);
  // A fullscreen mode from the menu leaves the desktop fullscreen behind.
  ASSERT_TRUE(window->FullScreen({800, 600, 16, 0}));
  // The two flags exclude each other here: entering either kind of fullscreen clears the other's.
  EXPECT_FALSE(window->desktopFullScreen);
}

}  // namespace
}  // namespace glwindow_test
