// The window and its display modes: class registration, windowed and fullscreen windows,
// mode switching and activation.

#include "glwindow/glwindow.h"

#include <GL/gl.h>

#include "platform/desktop.h"

namespace {

const char kClass[] = "GLwindow";

void Fail(const char* method, const char* message) {
  GLwindowErrors().Report(GENERIC, kClass, method, message);
}

// The record's own line becomes the message of the outer report, so the text nests.
void FailWithInner(const char* method) {
  ErrorRecord& record = GLwindowErrors();
  record.Report(GENERIC, kClass, method, record.Text());
}

const char* DisplayChangeMessage(LONG result) {
  switch (result) {
    case DISP_CHANGE_RESTART: return "computer must be restarted";
    case DISP_CHANGE_BADFLAGS: return "invalid set of flags";
    case DISP_CHANGE_NOTUPDATED: return "unable to update registry";
    case DISP_CHANGE_BADMODE: return "graphics mode not supported";
    case DISP_CHANGE_FAILED: return "failed to set graphics mode";
    default: return "unknown error";
  }
}

constexpr DWORD kFullScreenStyle = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
constexpr DWORD kWindowedStyle = WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN;

}  // namespace

ErrorRecord& GLwindowErrors() {
  static ErrorRecord record;
  return record;
}

GLwindow::GLwindow() {
  HDC screenDC = GetDC(nullptr);
  desktop.width = static_cast<uint32_t>(GetDeviceCaps(screenDC, HORZRES));
  desktop.height = static_cast<uint32_t>(GetDeviceCaps(screenDC, VERTRES));
  desktop.bits = static_cast<uint32_t>(GetDeviceCaps(screenDC, BITSPIXEL));
  desktop.frequency = static_cast<uint32_t>(GetDeviceCaps(screenDC, VREFRESH));
  ReleaseDC(nullptr, screenDC);
  screen = desktop;
}

GLwindow::~GLwindow() {
  Destroy();
  if (fullScreen) ChangeDisplaySettings(nullptr, 0);
}

bool GLwindow::Init(WNDPROC procedure, const char* newTitle, const char* iconName,
                    const char* cursorName) {
  SetTitle(newTitle);
  HINSTANCE module = GetModuleHandle(nullptr);
  WNDCLASSEX wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = procedure;
  wc.hInstance = module;
  wc.hIcon = iconName ? LoadIcon(module, iconName) : LoadIcon(nullptr, IDI_APPLICATION);
  wc.hCursor = cursorName ? LoadCursor(module, cursorName) : LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = className;
  wc.hIconSm = wc.hIcon;
  if (RegisterClassEx(&wc) == 0) {
    Fail("Init", "RegisterClassEx() failed");
    return false;
  }
  wndProc = procedure;
  return true;
}

DWORD GLwindow::WindowStyle() const {
  return fullScreen || hosted ? kFullScreenStyle : kWindowedStyle;
}

DWORD GLwindow::ExtendedStyle() const { return fullScreen ? WS_EX_TOPMOST : 0; }

bool GLwindow::Create(int clientWidth, int clientHeight) {
  // The old window's device context and OpenGL context must not be overwritten unreleased.
  if (hWnd) Destroy();
  const DWORD style = WindowStyle();
  RECT rect{0, 0, clientWidth, clientHeight};
  AdjustWindowRect(&rect, style, FALSE);
  // WM_CREATE arrives inside this call: OnCREATE sets up the OpenGL side.
  hWnd = CreateWindowEx(ExtendedStyle(), className, title.c_str(), style, 0, 0,
                        rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr,
                        GetModuleHandle(nullptr), nullptr);
  if (hWnd == nullptr) {
    Fail("Create", "CreateWindowEx() failed");
    return false;
  }
  ShowWindow(hWnd, SW_SHOW);
  return true;
}

bool GLwindow::Resize(int clientWidth, int clientHeight) {
  RECT rect{0, 0, clientWidth, clientHeight};
  AdjustWindowRect(&rect, WindowStyle(), FALSE);
  MoveWindow(hWnd, 0, 0, rect.right - rect.left, rect.bottom - rect.top, TRUE);
  return true;
}

void GLwindow::Destroy() {
  if (hWnd == nullptr) return;
  destroying = true;
  // OnDESTROY clears hWnd and the OpenGL objects while the window goes.
  DestroyWindow(hWnd);
}

bool GLwindow::SetScreen(const ScreenMode& mode) {
  DEVMODE dm{};
  dm.dmSize = sizeof dm;
  dm.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
  if (mode.bits != 0) dm.dmFields |= DM_BITSPERPEL;
  dm.dmPelsWidth = mode.width;
  dm.dmPelsHeight = mode.height;
  dm.dmBitsPerPel = mode.bits;
  // The refresh rate is left to the display; it is only remembered.
  const LONG result = ChangeDisplaySettings(&dm, CDS_FULLSCREEN);
  if (result == DISP_CHANGE_SUCCESSFUL) {
    screen = mode;
    TakeSizeInForce(mode);
    return true;
  }
  ChangeDisplaySettings(nullptr, 0);
  Fail("SetScreen", DisplayChangeMessage(result));
  return false;
}

// A display that does not offer the size asked for sets the closest one it has. That one
// is in force and becomes `screen`, and the log says so. A depth the display cannot give
// (no X server changes it) is not reported: the size is what the window gets.
void GLwindow::TakeSizeInForce(const ScreenMode& asked) {
  DEVMODE dm{};
  dm.dmSize = sizeof dm;
  if (!EnumDisplaySettings(nullptr, ENUM_CURRENT_SETTINGS, &dm)) return;
  if (dm.dmPelsWidth == asked.width && dm.dmPelsHeight == asked.height) return;
  screen = ScreenMode{dm.dmPelsWidth, dm.dmPelsHeight, dm.dmBitsPerPel, dm.dmDisplayFrequency};
  if (log)
    std::fprintf(log, "GLwindow::SetScreen %d x %d, %d bit not offered: %d x %d, %d bit @ %d Hz set instead \n\n",
                 static_cast<int>(asked.width), static_cast<int>(asked.height), static_cast<int>(asked.bits),
                 static_cast<int>(screen.width), static_cast<int>(screen.height), static_cast<int>(screen.bits),
                 static_cast<int>(screen.frequency));
}

bool GLwindow::FullScreen(const ScreenMode& mode) {
  if (log)
    std::fprintf(log, "GLwindow::FullScreen %d x %d, %d bit @ %d Hz \n\n", static_cast<int>(mode.width),
                 static_cast<int>(mode.height), static_cast<int>(mode.bits), static_cast<int>(mode.frequency));
  Destroy();
  desktopFullScreen = false;
  if (!SetScreen(mode)) {
    FailWithInner("FullScreen");
    return false;
  }
  fullScreen = true;
  if (!Create(static_cast<int>(mode.width), static_cast<int>(mode.height))) {
    FailWithInner("FullScreen");
    return false;
  }
  return true;
}

bool GLwindow::Windowed(int clientWidth, int clientHeight) {
  if (log) std::fprintf(log, "GLwindow::Windowed %d x %d \n\n", clientWidth, clientHeight);
  if (hWnd && desktopFullScreen) {
    // Out of the desktop fullscreen the window comes back framed, where and as large as it
    // was; only another size moves it.
    SetDesktopFullscreen(hWnd, FALSE);
    desktopFullScreen = false;
    if (width == clientWidth && height == clientHeight) return true;
  }
  desktopFullScreen = false;
  if (hWnd && !fullScreen) return Resize(clientWidth, clientHeight);
  if (fullScreen) {
    Destroy();
    fullScreen = false;
    ChangeDisplaySettings(nullptr, 0);
  }
  if (!Create(clientWidth, clientHeight)) {
    FailWithInner("Windowed");
    return false;
  }
  return true;
}

bool GLwindow::Hosted(unsigned long host) {
  if (log) std::fprintf(log, "GLwindow::Hosted 0x%lx \n\n", host);
  Destroy();
  if (fullScreen) ChangeDisplaySettings(nullptr, 0);
  fullScreen = false;
  desktopFullScreen = false;
  if (!SetForeignHost(host)) {
    Fail("Hosted", "the window to draw into is not there");
    return false;
  }
  hosted = true;
  // The size is the host's: the window system gives it as soon as the window is made.
  if (!Create(1, 1)) {
    FailWithInner("Hosted");
    return false;
  }
  return true;
}

bool GLwindow::DesktopFullScreen() {
  if (log)
    std::fprintf(log, "GLwindow::DesktopFullScreen %d x %d \n\n", static_cast<int>(desktop.width),
                 static_cast<int>(desktop.height));
  if (fullScreen) {
    // The window of a fullscreen mode goes with the mode; a window of that size replaces it.
    Destroy();
    fullScreen = false;
    ChangeDisplaySettings(nullptr, 0);
  }
  if (hWnd == nullptr && !Create(static_cast<int>(screen.width), static_cast<int>(screen.height))) {
    FailWithInner("DesktopFullScreen");
    return false;
  }
  if (desktopFullScreen) return true;
  // The window and its OpenGL context stay; the window system covers the screen with it.
  windowedWidth = width;
  windowedHeight = height;
  SetDesktopFullscreen(hWnd, TRUE);
  desktopFullScreen = true;
  return true;
}

void GLwindow::SetTitle(const char* text) {
  if (text == nullptr) return;
  title = text;
  if (hWnd) SetWindowText(hWnd, title.c_str());
}

int GLwindow::OnMOVE(HWND, WPARAM, LPARAM lParam) {
  x = LOWORD(lParam);
  y = HIWORD(lParam);
  return 1;
}

int GLwindow::OnSIZE(HWND, WPARAM, LPARAM lParam) {
  width = LOWORD(lParam);
  height = HIWORD(lParam);
  return 1;
}

int GLwindow::OnACTIVATE(HWND window, WPARAM wParam, LPARAM) {
  const bool minimised = HIWORD(wParam) != 0;
  if (LOWORD(wParam) != WA_INACTIVE && !minimised) {
    SetFocus(window);
    active = true;
  } else {
    active = false;
  }
  return 1;
}

int GLwindow::OnACTIVATEAPP(HWND window, WPARAM wParam, LPARAM) {
  if (!fullScreen) return 1;
  if (wParam != 0) {
    // Back in front: the stored mode again, then the topmost popup that covers it. A
    // failure stays in the record and the log.
    SetScreen(screen);
    SetWindowLong(window, GWL_EXSTYLE, static_cast<LONG>(WS_EX_TOPMOST));
    SetWindowLong(window, GWL_STYLE, static_cast<LONG>(kFullScreenStyle));
    active = true;
  } else {
    glFinish();
    active = false;
    // While the window is being destroyed on purpose it keeps its styles and size.
    if (!destroying) {
      SetWindowLong(window, GWL_EXSTYLE, 0);
      SetWindowLong(window, GWL_STYLE, static_cast<LONG>(WS_VISIBLE | WS_CLIPCHILDREN));
      ShowWindow(window, SW_MINIMIZE);
    }
    ChangeDisplaySettings(nullptr, 0);
  }
  return 1;
}
