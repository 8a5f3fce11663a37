#pragma once
// Basic types of the Win32-shaped platform layer: integer widths, handles, points,
// rectangles and the 64-bit counter value. Handles are opaque pointers; each backend
// defines what they point at.

#include <cstddef>
#include <cstdint>

#define WINAPI
#define CALLBACK

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using SHORT = std::int16_t;
using UINT = unsigned int;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using LONGLONG = std::int64_t;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;
using ATOM = WORD;
using COLORREF = DWORD;
using LPCSTR = const char*;
using LPSTR = char*;
using LPVOID = void*;
using LPCVOID = const void*;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Opaque handles. A null handle means "none" everywhere.
struct PlatformWindow;    // a top-level window
struct PlatformDC;        // a device context: a window's own, or the whole screen's
struct PlatformGLContext; // an OpenGL rendering context
struct PlatformInstance;  // the program's module
struct MenuObject;        // a menu or submenu; layout in platform/menu_object.h
struct PlatformIcon;      // a loaded icon resource
struct PlatformPalette;   // a logical palette
struct PlatformCursor;    // a cursor shape
struct PlatformObject;    // any GDI object handed to DeleteObject

using HWND = PlatformWindow*;
using HDC = PlatformDC*;
using HGLRC = PlatformGLContext*;
using HINSTANCE = PlatformInstance*;
using HMODULE = HINSTANCE;
using HMENU = MenuObject*;
using HICON = PlatformIcon*;
using HPALETTE = PlatformPalette*;
using HCURSOR = PlatformCursor*;
using HBRUSH = PlatformObject*;
using HGDIOBJ = void*;   // a palette (the only GDI object the program deletes)
using HANDLE = void*;    // a console stream
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)))

// Halves of message parameters, always taken as unsigned 16-bit numbers.
#define LOWORD(l) (static_cast<WORD>(static_cast<UINT_PTR>(l) & 0xFFFF))
#define HIWORD(l) (static_cast<WORD>((static_cast<UINT_PTR>(l) >> 16) & 0xFFFF))
#define MAKELONG(lo, hi) \
  (static_cast<LONG>((static_cast<DWORD>(static_cast<WORD>(lo))) | \
                     (static_cast<DWORD>(static_cast<WORD>(hi)) << 16)))
#define MAKEWPARAM(lo, hi) (static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(lo, hi))))
#define MAKELPARAM(lo, hi) (static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(lo, hi))))

struct POINT {
  LONG x;
  LONG y;
};

struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};

union LARGE_INTEGER {
  struct {
    DWORD LowPart;
    LONG HighPart;
  } u;
  LONGLONG QuadPart;
};
static_assert(sizeof(LARGE_INTEGER) == 8);
