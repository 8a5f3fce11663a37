#pragma once
// What Zoomscape asks of the desktop beyond the calls of the Win32 program it grew from
// (those are in win32.h): whether there is a display at all and what is said when it goes,
// F11's fullscreen at the desktop's own mode, drawing into a screen saver's window, keeping
// the display on while the zoom runs, whether the swap interval can be set, a sleeping wait
// on the performance counter, and the system's name.
// Both backends implement every call: sdl/ for the program, fake/ (scripted) for tests.

#include "platform/win32_types.h"

// ---- The display ------------------------------------------------------------------------------
// Whether the window system can be reached at all, asked before anything is shown. Null
// when it can; otherwise why not, as one line that has also gone to standard error (once
// in the run). The text stays valid for the rest of the run.
const char* WhyNoDisplay();

// The window system can go away under the program (its X server ended or killed): the run
// then ends at once with status 1, without the program's own shutdown, which would wait on
// the gone server for ever. `lastWords`, when given, runs first, once, on the thread that
// met the loss: it may write and close the program's files, but must call nothing of the
// window system or OpenGL.
void OnWindowSystemLost(void (*lastWords)());

// ---- Fullscreen at the desktop's own mode ---------------------------------------------------
// on: the window covers the whole screen at the display mode in force, as the window
// system's own fullscreen: no frame, no panel on top, no display-mode change; the window
// and its OpenGL context stay, and WM_MOVE and WM_SIZE tell the new client area. off: the
// window is back with its frame, resizable as its style says, at the place and size it had
// before. TRUE when the window is (already) so; FALSE for an unknown window.
BOOL SetDesktopFullscreen(HWND hWnd, BOOL on);

// ---- Drawing into another program's window (a screen-saver hack) -----------------------------
// The windows created from now on are realised on the existing window `id` of another
// program (an X window id; 0 for the screen's root window) instead of new ones. Such a
// window is never moved, resized, shown, hidden, restyled or destroyed by the program; its
// client area is the foreign window's size and follows it (WM_SIZE); its owner takes its
// input; when it goes, the program's windows get WM_CLOSE. FALSE (and nothing changes)
// when there is no such window or the window system cannot lend one.
BOOL SetForeignHost(unsigned long id);

// ---- The display kept on ----------------------------------------------------------------------
// on: the desktop's screen saver and power-down wait until a call with off lets them come
// again. FALSE when there is no display.
BOOL KeepDisplayOn(BOOL on);

// ---- Vertical-blank pacing ----------------------------------------------------------------------
// Whether the swap interval of the current OpenGL context can be set. Where it can,
// wglGetProcAddress gives its two entry points ("wglSwapIntervalEXT",
// "wglGetSwapIntervalEXT"). FALSE with no current context.
BOOL CanSetSwapInterval();

// ---- A sleeping wait ------------------------------------------------------------------------------
// Sleeps until the performance counter reaches dueCount (an absolute counter value), with
// the system's high-resolution timer; returns at once when that time has passed. Waking
// comes a little late, by however long the system takes to run the thread again. FALSE
// with no counter or no such timer.
BOOL WaitForPerformanceCount(LONGLONG dueCount);

// ---- The system ------------------------------------------------------------------------------------
// The running system's own name (the kernel's name, "Linux" here); never null.
const char* GetOperatingSystemName();
