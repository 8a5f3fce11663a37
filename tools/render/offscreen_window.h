#pragma once
// A window of the platform layer on SDL's offscreen video driver: a real OpenGL context
// and a framebuffer of the client size, with no display server. Single-buffered, with
// alpha bits so that reading frames back is exact, and black when it opens (a band the
// plane leaves shows what was there). Used by every mode that draws frames.

#include <string>

#include "platform/win32.h"

class OffscreenWindow {
 public:
  OffscreenWindow() = default;
  ~OffscreenWindow() { Close(); }
  OffscreenWindow(const OffscreenWindow&) = delete;
  OffscreenWindow& operator=(const OffscreenWindow&) = delete;

  // Opens the window with a current context; false with *error.
  bool Open(int width, int height, std::string* error);
  // The engine's textures must be gone before this: they belong to the context.
  void Close();
  // Whether the run has been asked to end (SIGINT, SIGTERM or SIGHUP: the platform asks
  // every window to close). Reads the waiting messages; true from the first request on.
  bool CloseRequested();

  // Threads of Mesa's software rasteriser, set before Open: 0 keeps what LP_NUM_THREADS
  // says, or one per processor when it is unset.
  int rasterThreads = 0;
  HWND hWnd = nullptr;
  HDC hDC = nullptr;

 private:
  static constexpr const char* kClassName = "ZoomscapeRender";

  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void MakeContext(HWND window);

  static inline OffscreenWindow* opening = nullptr;
  static inline OffscreenWindow* opened = nullptr;  // the one open window, told of its close
  bool closeRequested = false;
  HGLRC context = nullptr;
  const char* failure = "";
  bool registered = false;
};

// Registers a class of windows that each keep a device context of their own, as a window
// with an OpenGL context needs; false when the name is taken or the display refuses.
bool RegisterContextWindowClass(const char* name, WNDPROC procedure);

// Gives a window's device context the renderer's format: single-buffered, 32 bits with
// alpha; false when the display has none such.
bool SetFramePixelFormat(HDC dc);

// True when the current context lists the extension `name` as a whole word.
bool HasExtension(const char* name);

// The fixed state the window's set-up gives the zoom, and the per-frame state of the main
// loop: nothing but texturing, back faces culled, identity matrices over the whole surface.
void SetDrawingState(int width, int height);
