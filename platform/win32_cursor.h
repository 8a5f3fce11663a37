#pragma once
// The mouse cursor: its position in screen pixels, conversion between screen and client
// coordinates, and cursor shapes. The position follows the pointer wherever it moves
// over the program's window.

#include "platform/win32_types.h"

#define IDC_ARROW (reinterpret_cast<LPCSTR>(static_cast<UINT_PTR>(32512)))

// The cursor's screen position; FALSE with no pointer, *point then unchanged.
BOOL GetCursorPos(POINT* point);
// Moves the pointer to the screen position; FALSE when it cannot be moved.
BOOL SetCursorPos(int x, int y);
// Turns a screen point into the window's client coordinates; FALSE for an unknown window.
BOOL ScreenToClient(HWND hWnd, POINT* point);
// Turns a client point of the window into screen coordinates; FALSE for an unknown window.
BOOL ClientToScreen(HWND hWnd, POINT* point);
// A cursor shape: a system one (instance null, IDC_ARROW); null for a name the program does not have.
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);
