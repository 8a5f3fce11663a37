// The SDL backend where no display can be opened: every call that needs one fails plainly,
// with the reason on standard error, and nothing crashes.

#include <gtest/gtest.h>

#include <string>

#include "platform/desktop.h"
#include "platform/win32.h"

namespace {

// Walks a program through the platform calls that want a display while there is none. Registering
// a class still works; creating the window returns null and prints why, and mode queries, pointer
// moves and message waits report failure. Standard error is captured around the window creation
// and again around the message box, because those two are judged by their text as well as by their
// result.
LRESULT CALLBACK Proc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hWnd, message, wParam, lParam);
}

TEST(NoDisplay, CallsThatNeedADisplayFailClearly) {
  WNDCLASSEX wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = Proc;
  wc.lpszClassName = "NoDisplay";
  ASSERT_NE(RegisterClassEx(&wc), 0) << "a class is only data";
  testing::internal::CaptureStderr();
  HWND w = CreateWindowEx(0, "NoDisplay", "x", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                          nullptr, nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(w, nullptr);
  EXPECT_NE(err.find("no display: SDL video could not start"), std::string::npos) << err;

  DEVMODE mode{};
  EXPECT_FALSE(EnumDisplaySettings(nullptr, 0, &mode));
  EXPECT_FALSE(EnumDisplaySettings(nullptr, ENUM_CURRENT_SETTINGS, &mode));
  // The request is well formed, so the failure below comes from the missing display and not from
  // the fields.
  mode.dmSize = sizeof mode;
  mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
  mode.dmPelsWidth = 640;
  mode.dmPelsHeight = 480;
  EXPECT_EQ(ChangeDisplaySettings(&mode, CDS_FULLSCREEN), DISP_CHANGE_FAILED);
  // A null mode asks for the desktop's own mode back, which succeeds even here.
  EXPECT_EQ(ChangeDisplaySettings(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
  EXPECT_EQ(GetDeviceCaps(GetDC(nullptr), HORZRES), 0);
  EXPECT_FALSE(CanSetSwapInterval());
  EXPECT_FALSE(KeepDisplayOn(TRUE));
  EXPECT_FALSE(SetCursorPos(1, 1));
  MSG msg;
  EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_FALSE(WaitMessage()) << "nothing can ever arrive: waiting would hang";

  testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBox(nullptr, "text of the box", "title", MB_OK), IDOK);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("title: text of the box"), std::string::npos);
}

}  // namespace
