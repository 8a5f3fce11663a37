// Pixel formats and OpenGL contexts over SDL. The formats are the combinations SDL can be
// asked for; the one a window gets is described from what its context really has. The
// swap interval's entry points exist only where SDL can really set it.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/common/core_state.h"
#include "platform/desktop.h"
#include "platform/sdl/sdl_state.h"
#include "platform/sdl/sdl_x11.h"

namespace sdl_platform {
namespace {

// Offers a fixed list of pixel formats and runs the wgl calls on SDL's OpenGL contexts. The
// expected order is ChoosePixelFormat, SetPixelFormat, which makes the native window,
// wglCreateContext, wglMakeCurrent, and only then the extension queries, which need a current
// context. Format numbers are positions in Formats() counted from 1, with 0 for none or failure.
// State() holds the context records and the current one; a handle given to the program points at
// such a record and is checked against that list before use.
PIXELFORMATDESCRIPTOR Format(int colorBits, bool doubleBuffer, int depth, int stencil) {
  PIXELFORMATDESCRIPTOR pfd{};
  pfd.nSize = sizeof pfd;
  pfd.nVersion = 1;
  pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | (doubleBuffer ? PFD_DOUBLEBUFFER : 0);
  pfd.iPixelType = PFD_TYPE_RGBA;
  pfd.cColorBits = static_cast<BYTE>(colorBits);
  if (colorBits == 16) {
    // Blue fills the low 5 bits, green starts at bit 5 and red at 5 + 6 = 11.
    pfd.cRedBits = 5, pfd.cGreenBits = 6, pfd.cBlueBits = 5;
    pfd.cRedShift = 11, pfd.cGreenShift = 5, pfd.cBlueShift = 0;
  } else {
    pfd.cRedBits = pfd.cGreenBits = pfd.cBlueBits = 8;
    pfd.cRedShift = 16, pfd.cGreenShift = 8, pfd.cBlueShift = 0;
    if (colorBits == 32) pfd.cAlphaBits = 8, pfd.cAlphaShift = 24;
  }
  pfd.cDepthBits = static_cast<BYTE>(depth);
  pfd.cStencilBits = static_cast<BYTE>(stencil);
  pfd.iLayerType = PFD_MAIN_PLANE;
  return pfd;
}

// Asks about the context current in SDL; a failed query counts as 0, the same as a feature the
// context lacks.
int Attribute(SDL_GLattr attribute) {
  int value = 0;
  return SDL_GL_GetAttribute(attribute, &value) == 0 ? value : 0;
}

// Compares addresses only and never reads through the handle, so one already deleted can be passed
// in.
bool Known(HGLRC hglrc) {
  for (const auto& owned : State().contexts)
    if (owned.get() == hglrc) return true;
  return false;
}

// A format's distance from a request: double buffering first, then alpha, colour, depth
// and stencil; the smallest wins, the lowest number among equals.
int Distance(const PIXELFORMATDESCRIPTOR& offered, const PIXELFORMATDESCRIPTOR& request) {
  // For a double buffered request of 24 colour and 16 depth bits without alpha or stencil, the
  // exact format scores 0, one with 24 depth bits (24 - 16) * 2 = 16, one with 32 colour bits 8 *
  // 100 = 800, and one without depth 5000.
  int distance = 0;
  if ((offered.dwFlags & PFD_DOUBLEBUFFER) != (request.dwFlags & PFD_DOUBLEBUFFER)) distance += 100000;
  if (request.cAlphaBits > 0 && offered.cAlphaBits == 0) distance += 10000;
  distance += std::abs(offered.cColorBits - request.cColorBits) * 100;
  // Too few bits cost a flat 5000 however many are missing, more than the whole colour span from
  // 16 to 32 (1600); spare bits cost little, so the smallest sufficient buffer wins.
  distance += offered.cDepthBits < request.cDepthBits ? 5000 : (offered.cDepthBits - request.cDepthBits) * 2;
  distance += offered.cStencilBits < request.cStencilBits ? 5000 : (offered.cStencilBits - request.cStencilBits);
  return distance;
}

BOOL WINAPI SetSwapInterval(int interval) { return SDL_GL_SetSwapInterval(interval) == 0 ? TRUE : FALSE; }
int WINAPI GetSwapInterval() { return SDL_GL_GetSwapInterval(); }

// Tests the context current in SDL, so the given one must have been made current first. The answer
// is kept, and later calls for the same context return at once.
void LearnSwapControl(PlatformGLContext* context) {
  if (context->swapControlKnown) return;
  context->swapControlKnown = true;
  // Setting the interval it already has tells whether it can be set at all.
  context->swapControl = SDL_GL_SetSwapInterval(SDL_GL_GetSwapInterval()) == 0;
}

}  // namespace

PlatformGLContext*& CurrentContext() {
  thread_local PlatformGLContext* current = nullptr;
  return current;
}

// Builds 3 * 2 * 4 = 24 formats once. The order is part of the contract, since numbers come from
// it and ties go to the lower one: number 1 is 16 bit, double buffered, without depth, and number
// 20 is 32 bit, double buffered, with 24 depth and 8 stencil bits.
const std::vector<PIXELFORMATDESCRIPTOR>& Formats() {
  static const std::vector<PIXELFORMATDESCRIPTOR> formats = [] {
    std::vector<PIXELFORMATDESCRIPTOR> list;
    for (int color : {16, 24, 32})
      for (bool doubleBuffer : {true, false})
        for (auto [depth, stencil] : {std::pair{0, 0}, {16, 0}, {24, 0}, {24, 8}})
          list.push_back(Format(color, doubleBuffer, depth, stencil));
    return list;
  }();
  return formats;
}

void SetGLAttributes(const PIXELFORMATDESCRIPTOR& pfd) {
  // SDL keeps these attributes globally for the next window or context it makes; without the
  // reset, settings from an earlier request would linger.
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, pfd.cRedBits);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, pfd.cGreenBits);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, pfd.cBlueBits);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, pfd.cAlphaBits);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, pfd.cDepthBits);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, pfd.cStencilBits);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, (pfd.dwFlags & PFD_DOUBLEBUFFER) ? 1 : 0);
  // The program draws with OpenGL 1.1 calls: a compatibility context runs them.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
}

// Needs a current context. Format supplies the flags and the depth and stencil fields; the colour
// fields are then overwritten with the real sizes, which need not match a listed format. With
// 10-10-10-2 the colour depth is 32 and green, red and alpha start at bits 10, 20 and 30.
PIXELFORMATDESCRIPTOR DescribeCurrentContext() {
  const int red = Attribute(SDL_GL_RED_SIZE), green = Attribute(SDL_GL_GREEN_SIZE);
  const int blue = Attribute(SDL_GL_BLUE_SIZE), alpha = Attribute(SDL_GL_ALPHA_SIZE);
  PIXELFORMATDESCRIPTOR pfd = Format(red + green + blue + alpha >= 32 ? 32 : red + green + blue >= 24 ? 24 : 16,
                                     Attribute(SDL_GL_DOUBLEBUFFER) != 0, Attribute(SDL_GL_DEPTH_SIZE),
                                     Attribute(SDL_GL_STENCIL_SIZE));
  pfd.cColorBits = static_cast<BYTE>(red + green + blue + alpha);
  pfd.cRedBits = static_cast<BYTE>(red);
  pfd.cGreenBits = static_cast<BYTE>(green);
  pfd.cBlueBits = static_cast<BYTE>(blue);
  pfd.cAlphaBits = static_cast<BYTE>(alpha);
  pfd.cGreenShift = static_cast<BYTE>(blue);
  pfd.cRedShift = static_cast<BYTE>(blue + green);
  pfd.cAlphaShift = static_cast<BYTE>(alpha > 0 ? blue + green + red : 0);
  return pfd;
}

}  // namespace sdl_platform

using sdl_platform::Formats;
using sdl_platform::State;

namespace {

// A DC without a window passes, so callers that need a window check for it themselves.
bool KnownDC(HDC hdc) { return hdc != nullptr && (hdc->window == nullptr || core::IsLive(hdc->window)); }

// A new SDL context on the window with the format's attributes, sharing objects with
// `shareWith` when given; what was current stays current, as a new context is not current
// until wglMakeCurrent (SDL makes it so). Null when SDL cannot make one.
SDL_GLContext MakeSdlContext(SDL_Window* window, int pixelFormat, PlatformGLContext* shareWith) {
  SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
  SDL_GLContext previous = SDL_GL_GetCurrentContext();
  SDL_Window* restoreOn = previous != nullptr ? previousWindow : window;
  SDL_GLContext made = nullptr;
  // SDL shares with the context current as the new one is made.
  SDL_Window* shareWindow =
      shareWith != nullptr ? sdl_platform::SdlWindow(shareWith->window) : nullptr;
  const bool sharing = shareWith != nullptr;
  if (!sharing || (shareWindow != nullptr &&
                   SDL_GL_MakeCurrent(shareWindow, shareWith->context) == 0)) {
    sdl_platform::SetGLAttributes(Formats()[pixelFormat - 1]);
    if (sharing) SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
    made = SDL_GL_CreateContext(window);
    if (sharing) SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
  }
  SDL_GL_MakeCurrent(restoreOn, previous);
  return made;
}

}  // namespace

int ChoosePixelFormat(HDC hdc, const PIXELFORMATDESCRIPTOR* request) {
  if (!KnownDC(hdc) || request == nullptr) return 0;
  const auto& formats = Formats();
  int best = 0;
  int bestDistance = 0;
  for (size_t i = 0; i < formats.size(); ++i) {
    const int distance = sdl_platform::Distance(formats[i], *request);
    // The strict comparison keeps the earlier format on a tie. Any request gets the nearest
    // format, even one that falls short of it.
    if (best == 0 || distance < bestDistance) {
      best = static_cast<int>(i) + 1;
      bestDistance = distance;
    }
  }
  return best;
}

int DescribePixelFormat(HDC hdc, int formatNumber, UINT bytes, PIXELFORMATDESCRIPTOR* pfd) {
  const int count = static_cast<int>(Formats().size());
  if (!KnownDC(hdc) || formatNumber < 1 || formatNumber > count) return 0;
  // With no buffer, or one too small, nothing is written but the count is still returned, so a
  // caller can ask for the count alone.
  if (pfd != nullptr && bytes >= sizeof(PIXELFORMATDESCRIPTOR)) {
    sdl_platform::NativeWindow* native = sdl_platform::Native(hdc->window);
    // Once a window has this format, its number describes what the context really got; other
    // numbers keep their listed description.
    const bool chosen = native != nullptr && native->opengl && hdc->pixelFormat == formatNumber;
    *pfd = chosen ? native->actual : Formats()[formatNumber - 1];
  }
  return count;
}

BOOL SetPixelFormat(HDC hdc, int formatNumber, const PIXELFORMATDESCRIPTOR* /*request*/) {
  if (!KnownDC(hdc) || hdc->window == nullptr) return FALSE;
  if (formatNumber < 1 || formatNumber > static_cast<int>(Formats().size())) return FALSE;
  // A window's format is set once: repeating the same number succeeds, another one is refused.
  if (hdc->pixelFormat != 0) return hdc->pixelFormat == formatNumber ? TRUE : FALSE;
  HWND w = hdc->window;
  if (w->native != nullptr) sdl_platform::DestroyNative(w);  // a plain window shown before its format
  if (!sdl_platform::MakeNative(w, true, formatNumber)) return FALSE;
  // Recorded only after the window was made, so a failed attempt leaves 0 and another format can
  // be tried.
  hdc->pixelFormat = formatNumber;
  return TRUE;
}

int GetPixelFormat(HDC hdc) { return KnownDC(hdc) ? hdc->pixelFormat : 0; }

BOOL SwapBuffers(HDC hdc) {
  sdl_platform::NativeWindow* native = KnownDC(hdc) ? sdl_platform::Native(hdc->window) : nullptr;
  if (native == nullptr || native->window == nullptr || hdc->pixelFormat == 0) return FALSE;
  // Another program's window may go at any moment. Mesa's software path presents by the
  // size it asks X for, and of a window that is gone it gets no size but garbage, which
  // crashes it: what its owner did is looked at first, and a window gone gets nothing.
  if (native->foreign && (native->foreignGone || !sdl_platform::ForeignHostThere())) return FALSE;
  SDL_GL_SwapWindow(native->window);
  return TRUE;
}

HGLRC wglCreateContext(HDC hdc) {
  sdl_platform::NativeWindow* native = KnownDC(hdc) ? sdl_platform::Native(hdc->window) : nullptr;
  if (native == nullptr || !native->opengl) return nullptr;
  if (native->unclaimed != nullptr) {
    HGLRC made = native->unclaimed;
    native->unclaimed = nullptr;
    return made;
  }
  // As at the first context (MakeNative): another program's window is held still while
  // SDL makes a context on it, and one gone gets none.
  std::optional<sdl_platform::WindowHeldStill> still;
  if (native->foreign) {
    if (native->foreignGone) return nullptr;
    still.emplace(native->window);
    if (!still->There()) {
      sdl_platform::LoseForeignHost();
      return nullptr;
    }
  }
  SDL_GLContext context = MakeSdlContext(native->window, hdc->pixelFormat, nullptr);
  if (context == nullptr) return nullptr;
  auto owned = std::make_unique<PlatformGLContext>();
  owned->context = context;
  owned->window = hdc->window;
  owned->pixelFormat = hdc->pixelFormat;
  State().contexts.push_back(std::move(owned));
  return State().contexts.back().get();
}

BOOL wglMakeCurrent(HDC hdc, HGLRC hglrc) {
  PlatformGLContext*& current = sdl_platform::CurrentContext();
  if (hglrc == nullptr) {
    if (current != nullptr) SDL_GL_MakeCurrent(SDL_GL_GetCurrentWindow(), nullptr);
    current = nullptr;
    return TRUE;
  }
  SDL_Window* window = KnownDC(hdc) ? sdl_platform::SdlWindow(hdc->window) : nullptr;
  if (window == nullptr || !sdl_platform::Known(hglrc)) return FALSE;
  if (SDL_GL_MakeCurrent(window, hglrc->context) != 0) return FALSE;
  current = hglrc;
  sdl_platform::LearnSwapControl(hglrc);
  return TRUE;
}

BOOL wglDeleteContext(HGLRC hglrc) {
  auto& s = State();
  if (!sdl_platform::Known(hglrc)) return FALSE;
  if (sdl_platform::CurrentContext() == hglrc) {
    SDL_GL_MakeCurrent(SDL_GL_GetCurrentWindow(), nullptr);
    sdl_platform::CurrentContext() = nullptr;
  }
  for (const auto& native : s.natives)
    if (native->unclaimed == hglrc) native->unclaimed = nullptr;
  SDL_GL_DeleteContext(hglrc->context);
  std::erase_if(s.contexts, [hglrc](const auto& owned) { return owned.get() == hglrc; });
  return TRUE;
}

HGLRC wglGetCurrentContext() { return sdl_platform::CurrentContext(); }

// SDL shares objects only between contexts made that way, so the second context is made
// again, sharing with the first while that one is current. Like Windows, this is for a
// context that has made no objects of its own yet: any it had are gone with the old one.
BOOL wglShareLists(HGLRC share, HGLRC target) {
  using sdl_platform::Known;
  if (share == target || !Known(share) || !Known(target)) return FALSE;
  SDL_Window* targetWindow = sdl_platform::SdlWindow(target->window);
  if (targetWindow == nullptr || target->pixelFormat < 1 ||
      target->pixelFormat > static_cast<int>(Formats().size()) ||
      sdl_platform::CurrentContext() == target) {
    return FALSE;
  }
  SDL_GLContext made = MakeSdlContext(targetWindow, target->pixelFormat, share);
  if (made == nullptr) return FALSE;
  SDL_GL_DeleteContext(target->context);
  target->context = made;
  target->swapControlKnown = false;
  return TRUE;
}

PROC wglGetProcAddress(LPCSTR name) {
  PlatformGLContext* current = sdl_platform::CurrentContext();
  if (name == nullptr || current == nullptr) return nullptr;
  if (std::strcmp(name, "wglSwapIntervalEXT") == 0)
    return current->swapControl ? reinterpret_cast<PROC>(&sdl_platform::SetSwapInterval) : nullptr;
  if (std::strcmp(name, "wglGetSwapIntervalEXT") == 0)
    return current->swapControl ? reinterpret_cast<PROC>(&sdl_platform::GetSwapInterval) : nullptr;
  if (std::strncmp(name, "wgl", 3) == 0) return nullptr;
  return reinterpret_cast<PROC>(SDL_GL_GetProcAddress(name));
}

BOOL CanSetSwapInterval() {
  PlatformGLContext* current = sdl_platform::CurrentContext();
  return current != nullptr && current->swapControl ? TRUE : FALSE;
}
