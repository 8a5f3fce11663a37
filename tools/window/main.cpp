// zoomscape-window: opens the program's window windowed at 640x480 through the GLwindow,
// sets the fixed OpenGL state, clears the window to a slowly changing colour every frame
// for a few seconds (the first argument, default 3) and closes, writing zoomscape.log in
// the current directory. Exit code 0 after a clean run, 1 when the window could not be
// set up.

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "diag/debug_console.h"
#include "diag/log.h"
#include "diag/system_report.h"
#include "glwindow/gl_state.h"
#include "glwindow/glwindow.h"

namespace {

DebugConsole console;
GLwindow window;
// Carries a WM_CREATE failure to RunWindow, since WindowProc returns 0 there either way.
bool failed = false;

// Ends a run early: the posted WM_QUIT makes Run return before its time is up. RunWindow then
// calls Destroy again, so Destroy has to accept a second call.
void Quit() {
  window.Destroy();
  PostQuitMessage(0);
}

LRESULT CALLBACK WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      if (window.OnCREATE(hWnd, wParam, lParam) == 0) {
        MessageBox(nullptr, GLwindowErrors().Text(), "GLwindow", MB_OK);
        failed = true;
        PostQuitMessage(0);
      }
      return 0;
    case WM_DESTROY: window.OnDESTROY(hWnd, wParam, lParam); return 0;
    case WM_MOVE: window.OnMOVE(hWnd, wParam, lParam); return 0;
    case WM_SIZE: window.OnSIZE(hWnd, wParam, lParam); return 0;
    case WM_ACTIVATE: window.OnACTIVATE(hWnd, wParam, lParam); return 0;
    case WM_ACTIVATEAPP: window.OnACTIVATEAPP(hWnd, wParam, lParam); return 0;
    case WM_QUERYNEWPALETTE: return window.OnQUERYNEWPALETTE(hWnd, wParam, lParam);
    case WM_PALETTECHANGED: window.OnPALETTECHANGED(hWnd, wParam, lParam); return 0;
    case WM_CLOSE: Quit(); return 0;
    case WM_CHAR:
      // 27 is Escape; it arrives as WM_CHAR because Run passes key messages through
      // TranslateMessage.
      if (wParam == 27) Quit();
      return 0;
    default: return DefWindowProc(hWnd, message, wParam, lParam);
  }
}

// Counter ticks divided by ticks per second. The zero point is arbitrary, so Run works with
// differences between readings.
double Seconds() {
  LARGE_INTEGER count{}, frequency{};
  QueryPerformanceCounter(&count);
  QueryPerformanceFrequency(&frequency);
  return frequency.QuadPart > 0 ? static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart) : 0.0;
}

void Frame(double t) {
  glViewport(0, 0, window.width, window.height);
  // The fractional part of t, so the colours repeat each second: t = 2.25 gives phase 0.25, hence
  // red 0.25 and blue 0.75.
  const float phase = static_cast<float>(t - static_cast<long long>(t));
  glClearColor(phase, 0.25f, 1.0f - phase, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  // Without a back buffer there is nothing to swap; glFinish then waits until the clear is done.
  if (window.pfd.dwFlags & PFD_DOUBLEBUFFER)
    SwapBuffers(window.hDC);
  else
    glFinish();
}

// Messages first; a frame whenever none is waiting and the window is active.
void Run(double seconds) {
  // The time limit is checked before each message or frame and keeps running while the window is
  // inactive, when no frames are drawn.
  const double start = Seconds();
  MSG msg{};
  while (Seconds() - start < seconds) {
    if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return;
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    } else if (window.active && window.hWnd) {
      Frame(Seconds() - start);
    } else {
      Sleep(1);
    }
  }
}

// Fields left at zero, such as the depth and stencil bits, ask for nothing.
PIXELFORMATDESCRIPTOR Request() {
  PIXELFORMATDESCRIPTOR pfd{};
  pfd.nSize = sizeof pfd;
  pfd.nVersion = 1;
  pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  pfd.iPixelType = PFD_TYPE_RGBA;
  pfd.cColorBits = 32;
  pfd.iLayerType = PFD_MAIN_PLANE;
  return pfd;
}

int RunWindow(double seconds) {
  const std::time_t now = std::time(nullptr);
  const char* when = std::ctime(&now);
  if (logFile) std::fprintf(logFile, "zoomscape-window log, %s \n", when ? when : "");
  window.log = logFile;
  GLwindowErrors().log = logFile;
  SystemReport(logFile);
  window.EnumScreenModes();
  if (!window.Init(WindowProc, "zoomscape-window", nullptr, nullptr)) {
    MessageBox(nullptr, GLwindowErrors().Text(), "zoomscape-window", MB_OK);
    return 1;
  }
  const PIXELFORMATDESCRIPTOR request = Request();
  window.SetPixelFormatRequest(&request);
  if (!window.Windowed(640, 480)) {
    MessageBox(nullptr, GLwindowErrors().Text(), "zoomscape-window", MB_OK);
    return 1;
  }
  // WM_CREATE is handled during window creation, so its outcome is known by now, and WindowProc
  // has already shown the message.
  if (failed) return 1;
  console.Printf("windowed %dx%d \n", window.width, window.height);
  quitAfterMissingExtension = &Quit;
  InitGLState(window.hWnd);
  Run(seconds);
  window.Destroy();
  return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 3.0;
  if (argc > 1) {
    char* end = nullptr;
    const double asked = std::strtod(argv[1], &end);
    // Accepts 0 up to but not including 3600; otherwise 3 stays. Text without a leading number
    // leaves end at argv[1], NaN fails the comparisons, and "5x" counts as 5.
    if (end != argv[1] && asked >= 0.0 && asked < 3600.0) seconds = asked;
  }
  logFile = OpenLog("zoomscape.log");
  const int status = RunWindow(seconds);
  // The window and the error object outlive the log file, so their pointers to it are cleared
  // before it is closed.
  window.log = nullptr;
  GLwindowErrors().log = nullptr;
  if (logFile) std::fclose(logFile);
  logFile = nullptr;
  return status;
}
