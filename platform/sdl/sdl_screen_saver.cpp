// The display kept on, over SDL: SDL holds the desktop's screen saver off through the
// session bus (the freedesktop screen saver service) where there is one, and otherwise
// through the X server's screen saver extension.

#include <SDL_syswm.h>
#include <dlfcn.h>

#include "platform/common/core_state.h"
#include "platform/desktop.h"
#include "platform/sdl/sdl_state.h"

using sdl_platform::State;

namespace {

// SDL lets the saver come again only where it held it through the session bus: a hold
// taken through the X extension would stay until the program ends. That suspension is
// lifted on SDL's own connection, where the server counts it; lifting one that is not
// there does nothing. The extension's library is the one SDL has loaded already.
void LiftXSuspension() {
  using SuspendFunction = void (*)(Display*, int);
  using FlushFunction = int (*)(Display*);
  for (HWND w : core::Windows()) {
    SDL_Window* window = sdl_platform::SdlWindow(w);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) continue;
    void* saver = dlopen("libXss.so.1", RTLD_LAZY | RTLD_NOLOAD);
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    auto suspend = saver ? reinterpret_cast<SuspendFunction>(dlsym(saver, "XScreenSaverSuspend")) : nullptr;
    auto flush = x11 ? reinterpret_cast<FlushFunction>(dlsym(x11, "XFlush")) : nullptr;
    if (suspend != nullptr) suspend(info.info.x11.display, 0);
    if (flush != nullptr) flush(info.info.x11.display);
    if (saver != nullptr) dlclose(saver);
    if (x11 != nullptr) dlclose(x11);
    return;
  }
}

}  // namespace

BOOL KeepDisplayOn(BOOL on) {
  if (!sdl_platform::VideoReady()) return FALSE;
  State().displayRequired = on != FALSE;
  if (on) {
    SDL_DisableScreenSaver();
  } else {
    SDL_EnableScreenSaver();
    LiftXSuspension();
  }
  return TRUE;
}
