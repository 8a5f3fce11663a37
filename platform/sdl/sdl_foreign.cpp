// A screen-saver hack's window: another program's X window, wrapped by SDL so that the
// program's window and its OpenGL context live on it. The window is its owner's: it is
// never moved, resized, mapped or destroyed here, only drawn into and watched, so that
// the program can follow its size and end quietly when it goes.

#include <SDL.h>

#include <cstdint>
#include <cstdio>

#include "platform/common/core_state.h"
#include "platform/sdl/sdl_signals.h"
#include "platform/sdl/sdl_state.h"
#include "platform/sdl/sdl_x11.h"

namespace sdl_platform {
namespace {

int hostWidth = 0;
int hostHeight = 0;

}  // namespace

bool SetForeignHostWindow(unsigned long id) {
  if (!VideoReady()) return false;
  unsigned long window = id;
  int width = 0, height = 0;
  if (!WatchForeignWindow(&window, &width, &height)) return false;
  State().foreignHost = window;
  EndRequestsEndNormally();
  hostWidth = width;
  hostHeight = height;
  return true;
}

SDL_Window* AdoptForeign(HWND hWnd, bool opengl) {
  // Without the hint SDL would take the window for one to draw into with its renderer and
  // refuse an OpenGL context on it.
  SDL_SetHint(SDL_HINT_VIDEO_FOREIGN_WINDOW_OPENGL, opengl ? "1" : "0");
  const uintptr_t id = *State().foreignHost;
  SDL_Window* window = SDL_CreateWindowFrom(reinterpret_cast<const void*>(id));
  if (window == nullptr) {
    if (ForeignHostThere()) {
      std::fprintf(stderr, "no window: the window 0x%lx cannot be drawn into: %s\n",
                   static_cast<unsigned long>(id), SDL_GetError());
    }
    return nullptr;
  }
  core::SystemMoved(hWnd, 0, 0);
  core::SystemResized(hWnd, hostWidth, hostHeight);
  return window;
}

bool ForeignHostThere() {
  FollowForeign();
  return State().foreignHost.has_value();
}

void LoseForeignHost() {
  SdlState& s = State();
  if (!s.foreignHost) return;
  // Nothing may be drawn into it any more; the windows close as if their owner said so.
  // Gone before a window could be made on it, the run has nothing left: it is to end.
  s.foreignHost.reset();
  if (core::Windows().empty()) PostQuitMessage(0);
  for (HWND w : core::Windows()) {
    if (NativeWindow* native = Native(w); native != nullptr && native->foreign) {
      native->foreignGone = true;
      // Not one more drawing call into it: Mesa's software path asks X for the size of
      // the window it draws into, and of one that is gone it gets garbage and crashes.
      // With no current context, OpenGL calls do nothing.
      if (CurrentContext() != nullptr && CurrentContext()->window == w) {
        SDL_GL_MakeCurrent(native->window, nullptr);
        CurrentContext() = nullptr;
      }
    }
    core::Post(w, WM_CLOSE, 0, 0);
  }
}

void FollowForeign() {
  SdlState& s = State();
  if (!s.foreignHost) return;
  int width = hostWidth, height = hostHeight;
  bool gone = false;
  PollForeignWindow(&width, &height, &gone);
  if (gone) {
    LoseForeignHost();
    return;
  }
  if (width == hostWidth && height == hostHeight) return;
  hostWidth = width;
  hostHeight = height;
  for (HWND w : core::Windows()) {
    if (NativeWindow* native = Native(w); native != nullptr && native->foreign) {
      core::SystemResized(w, width, height);
    }
  }
}

}  // namespace sdl_platform
