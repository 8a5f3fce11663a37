#pragma once
// Pixel formats, buffer swap and OpenGL rendering contexts of a window's device context.
//
// The pixel formats are numbered from 1: each is a combination of colour, alpha, depth,
// stencil and double buffering the display can be asked for. A window shows nothing
// until its format is set: SetPixelFormat makes the real window with that format, and
// from then on DescribePixelFormat of that number on the window's device context tells
// what the display really gave. The OpenGL headers are not included here: GL code
// includes <GL/gl.h> itself.

#include "platform/win32_types.h"

struct PIXELFORMATDESCRIPTOR {
  WORD nSize;     // 40
  WORD nVersion;  // 1
  DWORD dwFlags;  // PFD_* bits
  BYTE iPixelType;
  BYTE cColorBits;
  BYTE cRedBits;
  BYTE cRedShift;
  BYTE cGreenBits;
  BYTE cGreenShift;
  BYTE cBlueBits;
  BYTE cBlueShift;
  BYTE cAlphaBits;
  BYTE cAlphaShift;
  BYTE cAccumBits;
  BYTE cAccumRedBits;
  BYTE cAccumGreenBits;
  BYTE cAccumBlueBits;
  BYTE cAccumAlphaBits;
  BYTE cDepthBits;
  BYTE cStencilBits;
  BYTE cAuxBuffers;
  BYTE iLayerType;
  BYTE bReserved;  // overlay planes in bits 0..3, underlay planes in bits 4..7
  DWORD dwLayerMask;
  DWORD dwVisibleMask;
  DWORD dwDamageMask;
};
static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40, "the pixel-format record is 40 bytes");

// Pixel-format flags.
#define PFD_DOUBLEBUFFER 0x00000001u
#define PFD_STEREO 0x00000002u
#define PFD_DRAW_TO_WINDOW 0x00000004u
#define PFD_DRAW_TO_BITMAP 0x00000008u
#define PFD_SUPPORT_GDI 0x00000010u
#define PFD_SUPPORT_OPENGL 0x00000020u
#define PFD_GENERIC_FORMAT 0x00000040u
#define PFD_NEED_PALETTE 0x00000080u
#define PFD_NEED_SYSTEM_PALETTE 0x00000100u
#define PFD_SWAP_EXCHANGE 0x00000200u
#define PFD_SWAP_COPY 0x00000400u
#define PFD_SWAP_LAYER_BUFFERS 0x00000800u
#define PFD_GENERIC_ACCELERATED 0x00001000u
static_assert((PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL) == 36);
static_assert((PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER) == 37);

// Pixel types and layer types.
#define PFD_TYPE_RGBA 0
#define PFD_TYPE_COLORINDEX 1
#define PFD_MAIN_PLANE 0
#define PFD_OVERLAY_PLANE 1
#define PFD_UNDERLAY_PLANE (-1)

// The number of the offered format closest to the request; 0 when none fits or the device context is unknown.
int ChoosePixelFormat(HDC hdc, const PIXELFORMATDESCRIPTOR* request);
// Fills *pfd (when bytes >= 40) with format number formatNumber and returns the number of formats; 0 for a number past the last one or an unknown device context.
int DescribePixelFormat(HDC hdc, int formatNumber, UINT bytes, PIXELFORMATDESCRIPTOR* pfd);
// Gives the window its format and makes the real window with it; once per window. FALSE for an unknown number, a second different format, or when the display cannot make such a window.
BOOL SetPixelFormat(HDC hdc, int formatNumber, const PIXELFORMATDESCRIPTOR* request);
// The format set on the device context; 0 while none is set.
int GetPixelFormat(HDC hdc);
// Presents the back buffer of a double-buffered window (waiting for the vertical blank when the swap interval asks for it); FALSE with no format set.
BOOL SwapBuffers(HDC hdc);

// A new OpenGL context for the window (a compatibility context, so OpenGL 1.1 calls run), not yet current; null when there is no format set or the driver refuses.
HGLRC wglCreateContext(HDC hdc);
// Makes the context current on the window for the calling thread (both null: no context current on it); FALSE when either is unknown or the driver refuses. Each thread has its own current context; a window's surface is current on one thread at a time.
BOOL wglMakeCurrent(HDC hdc, HGLRC hglrc);
// Deletes a context, first making it not current; FALSE for an unknown context.
BOOL wglDeleteContext(HGLRC hglrc);
// The calling thread's current context, null for none.
HGLRC wglGetCurrentContext();
// Lets `target` use the textures, buffers and sync objects of `share` (and the other way round); for a target that has made no objects yet and is current on no thread. FALSE for unknown or equal contexts or when the driver refuses.
BOOL wglShareLists(HGLRC share, HGLRC target);

using PROC = void (*)();
// The entry point of a window-system extension ("wglSwapIntervalEXT", "wglGetSwapIntervalEXT") or an OpenGL function; null when the current context does not offer it (the swap interval's only where CanSetSwapInterval, desktop.h).
PROC wglGetProcAddress(LPCSTR name);
// The two entry points of WGL_EXT_swap_control, as wglGetProcAddress returns them.
using PFNWGLSWAPINTERVALEXTPROC = BOOL(WINAPI*)(int interval);
using PFNWGLGETSWAPINTERVALEXTPROC = int(WINAPI*)();
