#pragma once
// Window classes, top-level windows and the thread's message queue.
//
// A window procedure receives WM_CREATE before CreateWindowEx returns, and a window
// created visible (or shown for the first time) is activated at once: WM_ACTIVATEAPP
// with 1, WM_ACTIVATE with WA_ACTIVE, then WM_SIZE and WM_MOVE with its client area,
// all sent before the call returns. DestroyWindow of the active window sends
// WM_ACTIVATE (WA_INACTIVE) and WM_ACTIVATEAPP (0) first, then WM_DESTROY.
// Input arrives through the queue: PeekMessage or WaitMessage, TranslateMessage (which turns
// the key presses of Escape, Return, Tab and Backspace into WM_CHAR), DispatchMessage.

#include "platform/win32_types.h"

using WNDPROC = LRESULT(CALLBACK*)(HWND, UINT, WPARAM, LPARAM);

// Messages.
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_SHOWWINDOW 0x0018
#define WM_ACTIVATEAPP 0x001C
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_MOUSEMOVE 0x0200
// The pointer left the client area; sent every time, as after TrackMouseEvent(TME_LEAVE).
#define WM_MOUSELEAVE 0x02A3
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_QUERYNEWPALETTE 0x030F
#define WM_PALETTECHANGED 0x0311
#define WM_USER 0x0400

// WM_ACTIVATE: low word of the word parameter; the high word is non-zero when minimised.
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

// WM_SIZE word parameter.
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2

// Button-message word parameter: which buttons are held.
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010

// WM_SYSCOMMAND word parameter (masked with 0xFFF0).
#define SC_SIZE 0xF000
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_CLOSE 0xF060
#define SC_RESTORE 0xF120
#define SC_SCREENSAVE 0xF140
#define SC_MONITORPOWER 0xF170

// Virtual keys of WM_KEYDOWN/WM_KEYUP. Letters and digits are their upper-case ASCII codes.
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_F1 0x70
#define VK_F11 0x7A
#define VK_F12 0x7B
#define VK_F4 0x73

// Window styles.
#define WS_OVERLAPPED 0x00000000u
#define WS_POPUP 0x80000000u
#define WS_CHILD 0x40000000u
#define WS_MINIMIZE 0x20000000u
#define WS_VISIBLE 0x10000000u
#define WS_CLIPSIBLINGS 0x04000000u
#define WS_CLIPCHILDREN 0x02000000u
#define WS_MAXIMIZE 0x01000000u
#define WS_BORDER 0x00800000u
#define WS_DLGFRAME 0x00400000u
#define WS_CAPTION 0x00C00000u
#define WS_SYSMENU 0x00080000u
#define WS_THICKFRAME 0x00040000u
#define WS_MINIMIZEBOX 0x00020000u
#define WS_MAXIMIZEBOX 0x00010000u
#define WS_OVERLAPPEDWINDOW \
  (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_EX_TOPMOST 0x00000008u
#define WS_EX_APPWINDOW 0x00040000u

// Class styles.
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_OWNDC 0x0020

// ShowWindow commands.
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_MAXIMIZE 3
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_RESTORE 9

// SetWindowLong indexes.
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)

// PeekMessage options.
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

// Default position for CreateWindowEx.
#define CW_USEDEFAULT (static_cast<int>(0x80000000u))

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};

struct WNDCLASSEX {
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
  HICON hIconSm;
};

// What WM_CREATE's long parameter points at, valid only during that message.
struct CREATESTRUCT {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
};

// The program's own module (name null); null for any other name, no such module here.
HMODULE GetModuleHandle(LPCSTR moduleName);

// Registers a window class under its name; 0 when the name is already taken or the class lacks a procedure or name.
ATOM RegisterClassEx(const WNDCLASSEX* windowClass);
// Removes a registered class; FALSE when no class has that name or a window of it still exists.
BOOL UnregisterClass(LPCSTR className, HINSTANCE instance);

// Creates a top-level window of a registered class; x, y, width, height are its outer rectangle (see AdjustWindowRect). Sends WM_CREATE before returning. Null when the class is unknown, the display cannot make windows, or WM_CREATE answered -1.
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
// Destroys a window, sending deactivation (if it was active) and WM_DESTROY first; FALSE for an unknown window.
BOOL DestroyWindow(HWND hWnd);
// TRUE while the handle names a live window.
BOOL IsWindow(HWND hWnd);
// Shows, hides, minimises or restores; returns whether the window was visible before. The first show activates it.
BOOL ShowWindow(HWND hWnd, int command);
// Moves and resizes the outer rectangle; WM_MOVE and WM_SIZE are sent before it returns. FALSE for an unknown window.
BOOL MoveWindow(HWND hWnd, int x, int y, int width, int height, BOOL repaint);
// Grows a client rectangle into the outer rectangle a window of that style needs; FALSE with no rectangle.
BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL hasMenu);
// Same for a style and an extended style.
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL hasMenu, DWORD exStyle);
// The client rectangle, origin (0, 0); FALSE for an unknown window.
BOOL GetClientRect(HWND hWnd, RECT* rect);
// Replaces the caption; FALSE for an unknown window.
BOOL SetWindowText(HWND hWnd, LPCSTR text);
// Replaces the style (GWL_STYLE) or extended style (GWL_EXSTYLE) and applies it (popup + topmost on a changed display mode: fullscreen); returns the old value, 0 on failure.
LONG SetWindowLong(HWND hWnd, int index, LONG value);
// Gives the window the keyboard focus; returns the window that had it (null for none or failure).
HWND SetFocus(HWND hWnd);
// Marks the client area (or part of it) as painted; FALSE for an unknown window.
BOOL ValidateRect(HWND hWnd, const RECT* rect);
// Asks for WM_PAINT of the client area (or part of it); FALSE for an unknown window.
BOOL InvalidateRect(HWND hWnd, const RECT* rect, BOOL erase);

// The window's own device context (CS_OWNDC: the same one every time), or the whole screen's for null; null for an unknown window.
HDC GetDC(HWND hWnd);
// Gives back a device context from GetDC; 0 for none. A window's own context stays valid until the window goes.
int ReleaseDC(HWND hWnd, HDC hdc);

// Takes the next message (any window when hWnd is null; filter 0, 0 takes all); FALSE when none is waiting. WM_QUIT comes after every other posted message.
BOOL PeekMessage(MSG* msg, HWND hWnd, UINT filterMin, UINT filterMax, UINT removeMessage);
// Sleeps until a message is waiting; FALSE on failure.
BOOL WaitMessage();
// Posts WM_CHAR for key presses that type a control character (Escape 27, Return 13, Tab 9, Backspace 8); TRUE when it posted one.
BOOL TranslateMessage(const MSG* msg);
// Whether a key was down as of the last key message taken from the queue: the high bit of the result is set while it is down. Keys go up when the program loses activation.
SHORT GetKeyState(int virtualKey);
// Calls the window procedure of the message's window; 0 when the window is gone.
LRESULT DispatchMessage(const MSG* msg);
// Asks for the end of the message loop: WM_QUIT with that exit code will be taken after the waiting messages.
void PostQuitMessage(int exitCode);
// Queues a message for a window; FALSE for an unknown window.
BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
// The default handling: WM_CLOSE destroys the window, SC_MINIMIZE/SC_RESTORE/SC_CLOSE act, everything else answers 0.
LRESULT DefWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
