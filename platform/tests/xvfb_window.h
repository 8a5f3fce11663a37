#pragma once
// What the SDL backend's tests on a real X server share: a window procedure that records
// every message and gives the window an OpenGL context on WM_CREATE (the pixel format is
// chosen there, as a program does), a shell for xwininfo/xdotool/xrandr, and message pumps.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/win32.h"

namespace xvfb_window {

inline std::vector<MSG> received;
inline HGLRC context = nullptr;

inline LRESULT CALLBACK Proc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  received.push_back(MSG{hWnd, message, wParam, lParam, 0, {}});
  if (message == WM_CREATE) {
    HDC dc = GetDC(hWnd);
    PIXELFORMATDESCRIPTOR request{};
    request.nSize = sizeof request;
    request.nVersion = 1;
    request.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    request.cColorBits = 32;
    const int format = ChoosePixelFormat(dc, &request);
    if (format != 0 && SetPixelFormat(dc, format, &request)) {
      context = wglCreateContext(dc);
      wglMakeCurrent(dc, context);
    }
    return 0;
  }
  if (message == WM_DESTROY && context != nullptr) {
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(context);
    context = nullptr;
  }
  if (message == WM_PAINT) {
    ValidateRect(hWnd, nullptr);
    return 0;
  }
  return DefWindowProc(hWnd, message, wParam, lParam);
}

// A class of windows handled by Proc, each with a device context of its own.
inline ATOM RegisterRecordingClass(const char* name) {
  WNDCLASSEX wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_OWNDC;
  wc.lpfnWndProc = Proc;
  wc.lpszClassName = name;
  return RegisterClassEx(&wc);
}

// A title no other test's window has, so that xwininfo and xdotool find this one.
inline std::string UniqueTitle(const std::string& prefix) {
  return prefix + "-" + std::to_string(getpid()) + "-" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

// The command's standard output.
inline std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  return out;
}

inline void Pump() {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

// Handles messages until the condition holds or ten seconds pass.
template <typename Condition>
bool PumpUntil(Condition done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    Pump();
    usleep(10000);
  }
  return true;
}

}  // namespace xvfb_window
