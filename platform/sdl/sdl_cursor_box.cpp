// The pointer, message boxes and the popup menu over SDL.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/common/core_state.h"
#include "platform/sdl/popup_menu.h"
#include "platform/sdl/sdl_signals.h"
#include "platform/sdl/sdl_state.h"

using sdl_platform::State;

namespace {

// The window the pointer is over, among the program's windows.
HWND PointerWindow() {
  SDL_Window* focus = SDL_GetMouseFocus();
  for (HWND w : core::Windows())
    if (sdl_platform::SdlWindow(w) == focus && focus != nullptr) return w;
  return nullptr;
}

// The box is the program's own, shown by a process of its own: X sees the program's
// window lose the focus to it and get it back, where the program stays the active one all
// along. Those focus changes are dropped; anything else that happened meanwhile stays.
int DropFocusChanges(void* /*unused*/, SDL_Event* event) {
  if (event->type != SDL_WINDOWEVENT) return 1;
  const Uint8 what = event->window.event;
  if (what != SDL_WINDOWEVENT_FOCUS_LOST && what != SDL_WINDOWEVENT_FOCUS_GAINED &&
      what != SDL_WINDOWEVENT_TAKE_FOCUS)
    return 1;
  return sdl_platform::FromSdl(event->window.windowID) == nullptr ? 1 : 0;
}

// True where no desktop should show a box: under the offscreen or dummy video driver (they
// draw nowhere), or with neither display variable set. SDL would otherwise try its X11 box
// on whatever DISPLAY names, even while drawing off screen, and wait for a click there.
bool NoDesktopForBoxes() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr) driver = std::getenv("SDL_VIDEODRIVER");
  if (driver != nullptr &&
      (SDL_strcasecmp(driver, "offscreen") == 0 || SDL_strcasecmp(driver, "dummy") == 0)) {
    return true;
  }
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 == nullptr || *x11 == '\0') && (wayland == nullptr || *wayland == '\0');
}

}  // namespace

BOOL GetCursorPos(POINT* point) {
  if (point == nullptr) return FALSE;
  if (State().warpedTo) {
    *point = *State().warpedTo;
    return TRUE;
  }
  if (!sdl_platform::VideoReady()) return FALSE;
  // SDL's global pointer state is not refreshed by every pointer move (an absolute warp by
  // another client sends no raw motion), the window's own events are: start from those.
  if (HWND w = PointerWindow()) {
    int x = 0, y = 0, left = 0, top = 0;
    SDL_GetMouseState(&x, &y);
    SDL_GetWindowPosition(sdl_platform::SdlWindow(w), &left, &top);
    *point = POINT{left + x, top + y};
    return TRUE;
  }
  int x = 0, y = 0;
  SDL_GetGlobalMouseState(&x, &y);
  *point = POINT{x, y};
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  if (!sdl_platform::VideoReady()) return FALSE;
  // Wayland lets no client move the pointer: SDL's warp there only says it is unsupported.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver != nullptr && std::strcmp(driver, "wayland") == 0) return FALSE;
  HWND target = core::ActiveWindow();
  if (target == nullptr && !core::Windows().empty()) target = core::Windows().back();
  SDL_Window* window = sdl_platform::SdlWindow(target);
  if (window != nullptr) {
    int left = 0, top = 0;
    SDL_GetWindowPosition(window, &left, &top);
    SDL_WarpMouseInWindow(window, x - left, y - top);
  } else if (SDL_WarpMouseGlobal(x, y) != 0) {
    return FALSE;
  }
  State().warpedTo = POINT{x, y};
  return TRUE;
}

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  if (text == nullptr) return 0;
  sdl_platform::InstallSignalHandling();
  // A program asked to end shows no more boxes; the answer is the one a closed box gives.
  if (sdl_platform::TerminationRequested()) return (type & 0xF) == MB_YESNO ? IDYES : IDOK;
  const char* title = caption != nullptr ? caption : "Error";
  Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
  if ((type & 0xF0) == MB_ICONERROR) flags = SDL_MESSAGEBOX_ERROR;
  if ((type & 0xF0) == MB_ICONWARNING) flags = SDL_MESSAGEBOX_WARNING;
  if (NoDesktopForBoxes()) {
    // No desktop can show the box: its words still reach the user.
    std::fprintf(stderr, "%s: %s\n", title, text);
    std::fflush(stderr);
    return (type & 0xF) == MB_YESNO ? IDYES : IDOK;
  }
  // Box or not, input from before it is taken as usual; only what the box itself caused is
  // dropped afterwards. SDL's video is not started for a box alone.
  const bool video = State().videoReady;
  HWND active = core::ActiveWindow();
  if (video) core::Backend().Pump(false);
  sdl_platform::MessageBoxOpening();
  const int shown = SDL_ShowSimpleMessageBox(flags, title, text, sdl_platform::SdlWindow(owner));
  sdl_platform::MessageBoxClosed();
  if (video) {
    SDL_PumpEvents();
    SDL_FilterEvents(DropFocusChanges, nullptr);
    // The window that was active before the box has it back, as closing the box gives it.
    if (core::IsLive(active)) core::Backend().Focused(*active);
  }
  if (shown != 0 && !sdl_platform::TerminationRequested()) {
    // No display can show the box: its words still reach the user.
    std::fprintf(stderr, "%s: %s\n", title, text);
    std::fflush(stderr);
  }
  return (type & 0xF) == MB_YESNO ? IDYES : IDOK;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int /*reserved*/, HWND owner, const RECT* /*rect*/) {
  SDL_Window* window = sdl_platform::SdlWindow(owner);
  if (!IsMenu(menu) || window == nullptr || !owner->visible || owner->minimized) return FALSE;
  sdl_platform::PopupRequest request;
  request.menu = menu;
  request.flags = flags;
  request.screen = POINT{x, y};
  request.client = POINT{x - owner->client.left, y - owner->client.top};
  request.owner = owner;
  request.window = window;
  request.context = SDL_GL_GetCurrentContext();
  SDL_GL_GetDrawableSize(window, &request.width, &request.height);
  const UINT chosen = sdl_platform::RunPopupMenu(request);
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
  if (chosen == 0) return FALSE;
  if (core::IsLive(owner)) core::Post(owner, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
  return TRUE;
}

POINT sdl_platform::PointerInClient(HWND owner) {
  POINT p{0, 0};
  GetCursorPos(&p);
  ScreenToClient(owner, &p);
  return p;
}
