#pragma once
// Scripting and inspection of the fake platform backend (zs_platform_fake), for tests of
// window and shell logic. The fake is deterministic: a fixed screen, scripted answers, a
// clock that moves only when told to, and a log of what was called. Reset() brings all of
// it back to the defaults given below; call it at the start of every test.
//
// Windows behave as in the real backend: CreateWindowEx sends WM_CREATE, a visible window
// is activated at once (WM_ACTIVATEAPP 1, WM_ACTIVATE WA_ACTIVE, WM_SIZE, WM_MOVE, all sent
// before the call returns), DestroyWindow of the active window sends WM_ACTIVATE
// WA_INACTIVE and WM_ACTIVATEAPP 0 before WM_DESTROY. OpenGL is never faked: contexts are
// handles only; whether the swap interval can be set is scripted.

#include <functional>
#include <string>
#include <vector>

#include "platform/win32.h"

namespace fake {

// Back to the defaults: desktop 1024x768, 16 bit, 75 Hz, display modes 640x480x16@60,
// 800x600x16@60, 1024x768x16@75, ChangeDisplaySettings answers DISP_CHANGE_SUCCESSFUL,
// window creation works, cursor at (0, 0), counter 0 at 10,000,000 Hz, Sleep advances
// the counter by 0, pixel formats: one (WINDOW|OPENGL|DOUBLEBUFFER, RGBA 32 bit,
// r8g8b8a8, depth 16), ChoosePixelFormat answers 1, no failures, no settable swap
// interval, every wgl entry point found, an Intel level-6 machine with one processor,
// version 5.1 build 2600 NT "Service Pack 2", message boxes answer IDOK, the popup menu
// is dismissed, no registered classes or resources, empty logs, empty queue.
void Reset();

// ---- Call log -------------------------------------------------------------------------
// Every platform call that changes something appends one entry (reads such as
// GetCursorPos and QueryPerformanceCounter are not logged): its name and the key
// arguments as text, for example
//   "ChangeDisplaySettings" "640x480x16 fields=0x1c0000 flags=0x4"   (mode null: "null flags=0x0")
//   "CreateWindowEx"        "GLwindow 'zoomscape' style=0x12cf0000 ex=0x0 0,0 656x519"
//   "DestroyWindow" "" , "ShowWindow" "5", "MoveWindow" "0,0 656x519",
//   "SetWindowLong" "-16 0x92000000", "SetWindowText" "title", "SetFocus" "",
//   "SetCursorPos" "320,240", "SwapBuffers" "", "wglCreateContext" "", "wglMakeCurrent"
//   "ctx" or "null", "wglDeleteContext" "", "ChoosePixelFormat" "flags=0x25 color=32
//   depth=0", "SetPixelFormat" "1", "Sleep" "0", "WaitForPerformanceCount" "166666", "SwapInterval" "1", "MessageBox" ...,
//   "TrackPopupMenu" "x,y flags=0x2", "RegisterClassEx" "GLwindow", "PostQuitMessage" "0",
//   "CreatePalette" "256", "SelectPalette" "fg" or "bg", "RealizePalette" "",
//   "UnrealizeObject" "", "DeleteObject" "", "InvalidateRect" "erase=0", "ValidateRect" "",
//   "ReleaseDC" "", "GetDC" "window" or "screen", "AllocConsole" "", "FreeConsole" "",
//   "KeepDisplayOn" "1" or "0", "SetDesktopFullscreen" "1" or "0", "SetForeignHost" "0x0".
struct Call {
  std::string name;
  std::string args;
};
const std::vector<Call>& Calls();
// Names only, in order.
std::vector<std::string> CallNames();
// How many times a call was made.
int CountCalls(const std::string& name);
void ClearCalls();

// ---- Display ---------------------------------------------------------------------------
struct Mode {
  DWORD width = 0;
  DWORD height = 0;
  DWORD bits = 0;
  DWORD frequency = 0;
};
// The desktop's mode (GetDeviceCaps of the screen, ENUM_REGISTRY_SETTINGS, and the mode
// that ChangeDisplaySettings(null, 0) restores).
void SetDesktopMode(const Mode& mode);
// The modes EnumDisplaySettings lists, in this order (duplicates kept).
void SetDisplayModes(const std::vector<Mode>& modes);
// What ChangeDisplaySettings with a mode answers from now on. On success the mode in
// force becomes the requested fields (width, height, bits when DM_BITSPERPEL is set,
// otherwise the old bits; frequency only with DM_DISPLAYFREQUENCY).
void SetChangeDisplayResult(LONG result);
// The mode in force (what GetDeviceCaps and ENUM_CURRENT_SETTINGS report).
Mode CurrentMode();
// A display that offers a mode only closest to the one asked for: every successful
// ChangeDisplaySettings with a mode puts this one in force instead (width 0: the one
// asked for, the default).
void SetModeSetInstead(const Mode& mode);
// Whether KeepDisplayOn keeps the display on (the screen saver held off); false
// after Reset. The hook, when set, is called with every continuous state set, after it is.
bool DisplayRequired();
void SetDisplayRequiredHook(std::function<void(bool)> hook);

// ---- Windows ---------------------------------------------------------------------------
// RegisterClassEx fails (answers 0).
void SetRegisterClassFails(bool fails);
// CreateWindowEx fails before WM_CREATE (answers null, no messages).
void SetCreateWindowFails(bool fails);
// SetForeignHost finds the window it is given (default: it finds none).
void SetLendsForeignHost(bool lends);
// Frame added by AdjustWindowRect around the client area of WS_CAPTION / WS_THICKFRAME
// styles: left, top, right, bottom. Default 8, 31, 8, 8; WS_POPUP has none.
void SetFrame(int left, int top, int right, int bottom);
// The last window created that is still alive; null for none.
HWND CurrentWindow();
struct WindowState {
  std::string className;
  std::string title;
  DWORD style = 0;
  DWORD exStyle = 0;
  RECT outer{};       // screen rectangle of the whole window
  RECT client{};      // screen rectangle of the client area
  bool visible = false;
  bool minimized = false;
  bool active = false;
  bool focused = false;
  int pixelFormat = 0;
  bool desktopFullscreen = false;  // SetDesktopFullscreen
};
// The state of a live window; a default WindowState for an unknown one.
WindowState GetWindowState(HWND hWnd);
// How many windows are alive.
int LiveWindows();

// ---- Input -----------------------------------------------------------------------------
// Queues a message for a window (null: the current window), as input from the user would
// arrive; PeekMessage takes it in order.
void PostInput(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
// Helpers that queue what the real backend makes of user input on the current window.
void KeyDown(UINT virtualKey);              // WM_KEYDOWN; TranslateMessage adds WM_CHAR for Escape etc.
void TypeChar(UINT character);              // WM_CHAR
void LeftClick(int clientX, int clientY);   // WM_LBUTTONDOWN with MK_LBUTTON
void RightClick(int clientX, int clientY);  // WM_RBUTTONDOWN with MK_RBUTTON
void CloseWindow();                         // WM_CLOSE
// Focus moves away from / back to the program: queues WM_ACTIVATE (WA_INACTIVE or
// WA_ACTIVE) and WM_ACTIVATEAPP (0 or 1) for the current window, in the real order.
void Deactivate();
void Activate();
// Messages still waiting in the queue.
std::vector<MSG> PendingMessages();
// TRUE once PostQuitMessage was called; its exit code.
bool QuitPosted();
int QuitCode();

// ---- Cursor ----------------------------------------------------------------------------
// The pointer's screen position (GetCursorPos); SetCursorPos moves it too.
void SetCursor(int screenX, int screenY);
POINT Cursor();
// SetCursorPos refuses (FALSE, the pointer stays), as on Wayland; off after Reset.
void SetCursorImmovable(bool immovable);

// ---- Timer -----------------------------------------------------------------------------
void SetCounterFrequency(LONGLONG ticksPerSecond);
void SetCounter(LONGLONG value);
LONGLONG Counter();
// Every QueryPerformanceCounter reading advances the counter by this much after it is read (default 0).
void SetCounterStepPerRead(LONGLONG ticks);
// Every Sleep advances the counter by this much per call (default 0) ...
void SetSleepAdvance(LONGLONG ticks);
// ... or, when a hook is set, calls it instead (with the milliseconds asked for).
void SetSleepHook(std::function<void(DWORD)> hook);
// WaitForPerformanceCount (logged with the due count) moves a counter that is short of the
// due count to the due count plus this lateness (default 0), and leaves a later one alone ...
void SetWaitLateness(LONGLONG ticks);
// ... or, when a hook is set, calls it instead (with the due count).
void SetWaitHook(std::function<void(LONGLONG)> hook);
// WaitMessage with nothing waiting calls this hook, which may post or queue messages, until
// something is waiting; without one it returns at once (default: none).
void SetIdleHook(std::function<void()> hook);
// The time stamp of the messages queued from now on (milliseconds).
void SetTickCount(DWORD milliseconds);

// ---- Pixel formats and GL contexts -------------------------------------------------------
// The formats DescribePixelFormat lists, numbered from 1.
void SetPixelFormats(const std::vector<PIXELFORMATDESCRIPTOR>& formats);
// What ChoosePixelFormat answers (0 makes it fail); default 1.
void SetChosenPixelFormat(int number);
// The last request ChoosePixelFormat was given.
PIXELFORMATDESCRIPTOR LastPixelFormatRequest();
void SetSetPixelFormatFails(bool fails);
void SetCreateContextFails(bool fails);
void SetMakeCurrentFails(bool fails);
// What CanSetSwapInterval answers (default false), whatever context is current.
void SetSwapIntervalSettable(bool settable);
// Whether wglGetProcAddress finds an entry point of that name (default: every wgl* name).
void SetProcAddressFound(const std::string& name, bool found);
// The interval last set through the wglSwapIntervalEXT entry point (-1 before any).
int SwapInterval();
// The handle of the context that is current (wglMakeCurrent), null for none.
HGLRC CurrentContext();
// Contexts created and not deleted.
int LiveContexts();

// ---- Palettes ----------------------------------------------------------------------------
// The entries of the palette selected into a device context; empty for none.
std::vector<PALETTEENTRY> SelectedPalette(HDC hdc);
int LivePalettes();

// ---- Message boxes and the popup menu ------------------------------------------------------
struct MessageBoxCall {
  HWND owner = nullptr;
  std::string text;
  std::string caption;
  UINT type = 0;
};
const std::vector<MessageBoxCall>& MessageBoxes();
// Called inside every MessageBox, e.g. to check what the program did before the box closed.
void SetMessageBoxHook(std::function<void(const MessageBoxCall&)> hook);
// The command TrackPopupMenu reports as chosen (0: dismissed, the default).
void SetPopupMenuAnswer(UINT command);
struct PopupMenuCall {
  HMENU menu = nullptr;
  UINT flags = 0;
  int x = 0;
  int y = 0;
  HWND owner = nullptr;
};
const std::vector<PopupMenuCall>& PopupMenus();

// ---- Console, system information -------------------------------------------------------
// Everything written through WriteConsole to the output and error handles, in order.
std::string ConsoleOutput();
// Whether AllocConsole was called and FreeConsole not since.
bool ConsoleAllocated();
void SetSystemInfo(const SYSTEM_INFO& info);
void SetVersionInfo(const OSVERSIONINFO& info);
void SetOperatingSystemName(const std::string& name);

}  // namespace fake
