#pragma once
// The program's one top-level window, the display mode it runs in, and the window's
// OpenGL side: device context, pixel format, palette and rendering context.
//
// Every operation that can fail returns false and leaves the reason in the class-wide
// record GLwindowErrors(), under the class name "GLwindow".

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "diag/error_record.h"
#include "glwindow/screen_mode.h"
#include "platform/win32.h"

// The error record shared by every GLwindow. Made on first use, so it exists whenever a
// window operation can fail, however the program's objects are ordered.
ErrorRecord& GLwindowErrors();

class GLwindow {
 public:
  // Reads the desktop's mode from the screen; no window, no log, no request, no modes.
  GLwindow();
  // Destroys the window and, when the display mode was changed, gives the desktop its own back.
  ~GLwindow();
  GLwindow(const GLwindow&) = delete;
  GLwindow& operator=(const GLwindow&) = delete;

  // Sets the title and registers the window class; cursor and icon names may be null.
  bool Init(WNDPROC procedure, const char* title, const char* iconName, const char* cursorName);
  // A fullscreen window on that mode; any old window goes first.
  bool FullScreen(const ScreenMode& mode);
  // A windowed window with that client size; an existing windowed window is only resized.
  bool Windowed(int clientWidth, int clientHeight);
  // A window that covers the whole screen at the desktop's own mode, with no mode change:
  // a windowed window stays, with its OpenGL context, and Windowed gives it back as it
  // was; from a fullscreen mode the desktop gets its mode back first, and a window of the
  // mode's size takes the screen.
  bool DesktopFullScreen();
  // A window drawn into the window `host` of another program (a screen saver's; 0 for the
  // screen's root window) at that window's size, following it; no frame, no mode change.
  bool Hosted(unsigned long host);
  // Switches the display mode (resolution, and depth when bits is not 0). A display that
  // sets another size than the one asked for says so in the log; `screen` then holds it.
  bool SetScreen(const ScreenMode& mode);
  // Makes the window of the current kind; an existing window is destroyed first.
  bool Create(int clientWidth, int clientHeight);
  // Resizes the window to that client size; always true.
  bool Resize(int clientWidth, int clientHeight);
  // Destroys the window, if there is one.
  void Destroy();
  // Replaces the title (null changes nothing) and the caption of an existing window.
  void SetTitle(const char* text);
  void SetActive(bool value) { active = value; }

  // Message handlers; the window procedure calls them and answers 0 for these messages.
  int OnMOVE(HWND window, WPARAM wParam, LPARAM lParam);
  int OnSIZE(HWND window, WPARAM wParam, LPARAM lParam);
  int OnACTIVATE(HWND window, WPARAM wParam, LPARAM lParam);
  int OnACTIVATEAPP(HWND window, WPARAM wParam, LPARAM lParam);
  // Device context, pixel format, palette and current OpenGL context: 1, or 0 on failure.
  int OnCREATE(HWND window, WPARAM wParam, LPARAM lParam);
  // Releases what OnCREATE obtained; always 1.
  int OnDESTROY(HWND window, WPARAM wParam, LPARAM lParam);
  // Re-realise the palette, when there is one; always 1.
  int OnQUERYNEWPALETTE(HWND window, WPARAM wParam, LPARAM lParam);
  int OnPALETTECHANGED(HWND window, WPARAM wParam, LPARAM lParam);

  // The pixel format asked for at the next window creation; null goes back to the default.
  void SetPixelFormatRequest(const PIXELFORMATDESCRIPTOR* request);
  // Walks every pixel format of the device context, writing each to the log.
  void EnumPixelFormats(HDC dc);
  // Chooses and sets the requested format on hDC: its number, 0 on failure.
  int Set_PixelFormat();
  // Builds and realises a palette when the format set needs one.
  void Set_Palette();
  // The three-line description of a pixel format, "no pixel format" for null. The text
  // lives in one buffer of the class, valid until the next call.
  static const char* PixelFormatText(const PIXELFORMATDESCRIPTOR* format, int number);

  // Collects, sorts and logs the display modes; the number found.
  int EnumScreenModes();
  // Whether the current context's extension string holds the name as a whole token.
  static bool IsExtensionSupported(const char* name);

  int width = 0;
  int height = 0;
  int x = 0;
  int y = 0;
  HWND hWnd = nullptr;
  HDC hDC = nullptr;
  HGLRC hRC = nullptr;
  HPALETTE hPalette = nullptr;
  bool active = false;
  bool fullScreen = false;
  bool desktopFullScreen = false;  // covers the screen at the desktop's mode (no mode change)
  int windowedWidth = 0;           // the client size the window had before it covered the screen
  int windowedHeight = 0;
  bool hosted = false;             // drawn into another program's window
  bool destroying = false;
  WNDPROC wndProc = nullptr;
  const char* className = "GLwindow";
  std::string title = "GLwindow";
  FILE* log = nullptr;  // not owned
  std::optional<PIXELFORMATDESCRIPTOR> pfdRequest;
  ScreenMode screen;
  ScreenMode desktop;
  std::vector<ScreenMode> screenModes;
  PIXELFORMATDESCRIPTOR pfd{};

 private:
  DWORD WindowStyle() const;
  void TakeSizeInForce(const ScreenMode& asked);
  DWORD ExtendedStyle() const;
  void ReselectPalette();
};
