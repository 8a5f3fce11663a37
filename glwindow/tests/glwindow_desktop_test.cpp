// The fullscreen at the desktop's own mode on the scripted platform: no display-mode change,
// the window and its OpenGL context kept, and the way back to the window.

#include "glwindow/tests/fake_fixture.h"

namespace glwindow_test {
namespace {

constexpr DWORD kWindowed = WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN;

using DesktopTest = FakeWindowTest;

int ClientWidth(const fake::WindowState& s) { return s.client.right - s.client.left; }
int ClientHeight(const fake::WindowState& s) { return s.client.bottom - s.client.top; }

TEST_F(DesktopTest, AWindowCoversTheScreenWithoutAModeChangeAndComesBack) {
  fake::SetDesktopMode({1280, 1024, 32, 60});
  window = std::make_unique<GLwindow>();
  target = window.get();
  AttachLog();
  InitWindow();
  ASSERT_TRUE(window->Windowed(640, 480));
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
  EXPECT_EQ(fake::CountCalls("SetWindowLong"), 0) << "the window keeps its style: the window system covers the screen";
  EXPECT_TRUE(state.desktopFullscreen);
  EXPECT_EQ(state.style, kWindowed);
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
  window->OnACTIVATEAPP(window->hWnd, 0, 0);
  EXPECT_EQ(fake::CountCalls("ChangeDisplaySettings"), 0);
  EXPECT_EQ(fake::CountCalls("ShowWindow"), 0);

  ASSERT_TRUE(window->Windowed(640, 480));
  Pump();
  state = fake::GetWindowState(window->hWnd);
  EXPECT_EQ(window->hWnd, first);
  EXPECT_EQ(window->hRC, context);
  EXPECT_FALSE(state.desktopFullscreen);
  EXPECT_EQ(state.style, kWindowed);
  EXPECT_EQ(ClientWidth(state), 640);
  EXPECT_EQ(ClientHeight(state), 480);
  EXPECT_FALSE(window->desktopFullScreen);
  EXPECT_EQ(fake::CountCalls("ChangeDisplaySettings"), 0);
  EXPECT_NE(log.Text().find("GLwindow::DesktopFullScreen 1280 x 1024 \n\n"), std::string::npos) << log.Text();
}

// A window the user moved and resized comes back where and as large as it was; a size
// asked for from the menu moves it to the corner, as every windowed size does.
TEST_F(DesktopTest, TheWayBackKeepsAHandMadeSizeAndPlace) {
  InitWindow();
  ASSERT_TRUE(window->Windowed(640, 480));
  const RECT frame{8, 31, 8, 8};  // the fake's default frame
  MoveWindow(window->hWnd, 100, 50, 700 + frame.left + frame.right, 500 + frame.top + frame.bottom, TRUE);
  Pump();
  ASSERT_EQ(window->width, 700);
  const RECT handMade = fake::GetWindowState(window->hWnd).client;

  ASSERT_TRUE(window->DesktopFullScreen());
  ASSERT_TRUE(window->DesktopFullScreen()) << "a second call changes nothing";
  EXPECT_EQ(window->windowedWidth, 700);
  EXPECT_EQ(window->windowedHeight, 500);
  fake::ClearCalls();
  ASSERT_TRUE(window->Windowed(window->windowedWidth, window->windowedHeight));
  Pump();
  fake::WindowState state = fake::GetWindowState(window->hWnd);
  EXPECT_FALSE(state.desktopFullscreen);
  EXPECT_EQ(state.client.left, handMade.left);
  EXPECT_EQ(state.client.top, handMade.top);
  EXPECT_EQ(ClientWidth(state), 700);
  EXPECT_EQ(ClientHeight(state), 500);
  EXPECT_EQ(window->width, 700);
  EXPECT_EQ(window->height, 500);
  EXPECT_EQ(fake::CountCalls("MoveWindow"), 0);

  ASSERT_TRUE(window->DesktopFullScreen());
  ASSERT_TRUE(window->Windowed(800, 600));
  Pump();
  state = fake::GetWindowState(window->hWnd);
  EXPECT_FALSE(state.desktopFullscreen);
  EXPECT_EQ(state.client.left, frame.left);
  EXPECT_EQ(state.client.top, frame.top);
  EXPECT_EQ(window->width, 800);
  EXPECT_EQ(window->height, 600);
}

TEST_F(DesktopTest, FromAFullscreenModeTheDesktopGetsItsModeBackFirst) {
  InitWindow();
  ASSERT_TRUE(window->FullScreen({640, 480, 16, 0}));
  ASSERT_EQ(fake::CurrentMode().width, 640u);
  ASSERT_TRUE(window->DesktopFullScreen());
  Pump();
  EXPECT_FALSE(window->fullScreen);
  EXPECT_TRUE(window->desktopFullScreen);
  EXPECT_EQ(fake::CurrentMode().width, 1024u);
  const fake::WindowState state = fake::GetWindowState(window->hWnd);
  EXPECT_TRUE(state.desktopFullscreen);
  EXPECT_EQ(state.style, kWindowed) << "the mode's popup went with the mode";
  EXPECT_EQ(ClientWidth(state), 1024);
  EXPECT_EQ(ClientHeight(state), 768);
  // F11 back: a window of the mode's size.
  ASSERT_TRUE(window->Windowed(window->windowedWidth, window->windowedHeight));
  Pump();
  EXPECT_EQ(window->width, 640);
  EXPECT_EQ(window->height, 480);
  // A fullscreen mode from the menu leaves the desktop fullscreen behind.
  ASSERT_TRUE(window->FullScreen({800, 600, 16, 0}));
  EXPECT_FALSE(window->desktopFullScreen);
}

}  // namespace
}  // namespace glwindow_test
