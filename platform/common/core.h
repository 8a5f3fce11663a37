#pragma once
// The part of the platform layer both backends share: window classes, window objects,
// the message queue and activation, device contexts, palettes, menus and resources.
// A backend supplies what only it can do through WindowSystem (see Backend()).

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/menu_object.h"
#include "platform/win32.h"

struct PlatformPalette {
  std::vector<PALETTEENTRY> entries;
  bool realized = false;
};

struct PlatformDC {
  HWND window = nullptr;           // null: the whole screen
  int pixelFormat = 0;             // set once by SetPixelFormat
  HPALETTE palette = nullptr;      // selected palette
};

struct PlatformWindow {
  std::string className;
  std::string title;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  RECT client{};                   // client area in screen coordinates
  bool visible = false;
  bool shownOnce = false;
  bool minimized = false;
  bool needsPaint = false;
  bool beingDestroyed = false;
  // SetDesktopFullscreen: covering the screen, and the client area to come back to.
  bool desktopFullscreen = false;
  RECT windowedClient{};
  HICON icon = nullptr;
  PlatformDC dc;
  void* native = nullptr;          // the backend's own window, when it has made one
};

namespace core {

// What a backend does for the shared window code. Every hook has a do-nothing default.
class WindowSystem {
 public:
  virtual ~WindowSystem() = default;
  // Records a call (the fake's call log); args are the key arguments as text.
  virtual void Note(const char* /*name*/, const std::string& /*args*/) {}
  // Whether RegisterClassEx may succeed (the fake can make it fail).
  virtual bool CanRegisterClass() { return true; }
  // Whether a window can be made now; false makes CreateWindowEx fail before WM_CREATE.
  virtual bool CanCreateWindow() { return true; }
  // The frame around the client area of a window of that style (left, top, right, bottom).
  virtual RECT Frame(DWORD style, DWORD exStyle);
  // A window was created (before WM_CREATE).
  virtual void Created(PlatformWindow& /*window*/) {}
  // Visibility or minimised state changed (command: the SW_* given).
  virtual void Shown(PlatformWindow& /*window*/, int /*command*/) {}
  // The client rectangle was changed by the program.
  virtual void Moved(PlatformWindow& /*window*/) {}
  virtual void TitleChanged(PlatformWindow& /*window*/) {}
  virtual void StyleChanged(PlatformWindow& /*window*/) {}
  virtual void Focused(PlatformWindow& /*window*/) {}
  // The window went into or out of the fullscreen at the desktop's mode
  // (window.desktopFullscreen; client holds the area it covers now).
  virtual void DesktopFullscreen(PlatformWindow& /*window*/) {}
  // The window goes: after WM_DESTROY, before the object is freed.
  virtual void Destroyed(PlatformWindow& /*window*/) {}
  // Turns waiting system input into queued messages; with wait, blocks until some comes.
  // Returns false when waiting is impossible (nothing could ever arrive).
  virtual bool Pump(bool /*wait*/) { return false; }
  // SetForeignHost: whether the window system can lend that window.
  virtual bool ForeignHost(unsigned long /*id*/) { return false; }
  // WhyNoDisplay: null when the window system can be reached, else the reason.
  virtual const char* NoDisplay() { return nullptr; }
};

// The backend's window system, defined once by each backend.
WindowSystem& Backend();

// The time stamp of a queued message: milliseconds since the program started (wraps
// after 49 days). Each backend has its own clock.
DWORD MessageTime();

// Live windows, in creation order.
const std::vector<HWND>& Windows();
bool IsLive(HWND hWnd);
// The window whose activation the program holds; null when the program is inactive.
HWND ActiveWindow();

// Calls the window procedure at once; 0 for a window that is gone.
LRESULT Send(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
// Queues a message as input for a window (no window check for WM_QUIT-free input).
void Post(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
// The system says the program's window gained or lost activation (focus, minimise):
// queues WM_ACTIVATEAPP/WM_ACTIVATE in the usual order when the state really changes.
void QueueActivation(HWND hWnd, bool active, bool minimized);
// The same, sent at once.
void SendActivation(HWND hWnd, bool active, bool minimized);
// The system moved or resized the client area: records it and queues WM_MOVE/WM_SIZE
// when it differs from what the program last heard.
void SystemMoved(HWND hWnd, int clientX, int clientY);
void SystemResized(HWND hWnd, int clientWidth, int clientHeight);
// The system minimised or restored the window.
void SystemMinimized(HWND hWnd, bool minimized);
// Messages still queued, without taking them.
std::vector<MSG> Pending();
bool QuitPosted();
int QuitCode();
// Forgets every window (without messages), class, queued message, menu, palette and
// resource: the state of a fresh process.
void Reset();

// Format helpers for notes.
std::string Hex(DWORD value);

}  // namespace core
