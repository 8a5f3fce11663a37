// The SDL backend's window system: the real windows behind the shared window objects, and
// SDL's events turned into the messages the window procedure expects.

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include <dlfcn.h>
#include <link.h>

#include "platform/common/core_state.h"
#include "platform/raster_threads.h"
#include "platform/sdl/popup_menu.h"
#include "platform/sdl/sdl_signals.h"
#include "platform/sdl/sdl_state.h"
#include "platform/sdl/wayland_seat.h"
#include "platform/sdl/sdl_x11.h"

namespace sdl_platform {

// Never destroyed: the program's own static objects use the layer in their destructors
// (a window destroyed at exit gives a changed display mode back). SDL stays loaded too:
// unloading the GL driver at exit would only hide what it still holds.
SdlState& State() {
  static SdlState* state = new SdlState;
  return *state;
}

namespace {

bool Named(const char* value) { return value != nullptr && value[0] != '\0'; }

// Why no window system could be reached, in the user's terms: the displays the
// environment names, or that it names none.
std::string NoDisplayReason() {
  const char* x = SDL_getenv("DISPLAY");
  const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
  if (!Named(x) && !Named(wayland)) return "DISPLAY is not set";
  std::string reason;
  if (Named(x)) reason = std::string("the X display ") + x + " cannot be opened";
  if (Named(wayland)) {
    if (!reason.empty()) reason += ", ";
    reason += std::string("the Wayland display ") + wayland + " cannot be reached";
  }
  return reason;
}

// A driver asked for by name that is not a window system fails for reasons of its own.
bool AskedForAWindowSystem(const char* asked) {
  return !Named(asked) || std::strcmp(asked, "x11") == 0 || std::strcmp(asked, "wayland") == 0;
}

// The run has no display: the reason goes to standard error and is kept for WhyNoDisplay.
bool Unreachable(const std::string& reason) {
  SdlState& s = State();
  s.noDisplay = "no display: SDL video could not start (" + reason + ")";
  std::fprintf(stderr, "%s\n", s.noDisplay.c_str());
  return false;
}

// Wayland cannot be reached: no socket handed over, and no runtime folder where a named or
// the default socket could be (only a full path needs none). Asked to try, the Wayland
// library would write a line of its own about the runtime folder beside the program's.
bool WaylandUnreachable() {
  const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
  return !Named(SDL_getenv("WAYLAND_SOCKET")) && !Named(SDL_getenv("XDG_RUNTIME_DIR")) &&
         !(Named(wayland) && wayland[0] == '/');
}

// Starts SDL's video; false (with the reason on standard error) when there is no display.
bool StartVideo() {
  // The program itself minimises a fullscreen window that loses the focus, and a window's
  // close or a signal is its own decision: SDL is told not to do either by itself.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // SDL would hold the screen saver off for as long as video runs; the program says when
  // the display must stay on (KeepDisplayOn).
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if (!Named(asked) && WaylandUnreachable()) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  if (WaylandWithoutSeat()) {
    return Unreachable("the Wayland compositor offers no input seat, which SDL's Wayland driver needs; SDL_VIDEODRIVER=x11 runs through Xwayland");
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    return Unreachable(AskedForAWindowSystem(asked) ? NoDisplayReason() : SDL_GetError());
  }
  // With no window system SDL falls back to drawing where nobody sees it; a program that
  // wants that (the tests) asks for it by name.
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool invisible = driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
  if (invisible && !Named(asked)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return Unreachable(NoDisplayReason());
  }
  State().noDisplay.clear();
  // SDL unloads the GL driver with the last GL window; a display-mode switch destroys the
  // window and makes a new one, so the driver is kept loaded for the whole run instead.
  // Without a driver the first OpenGL window fails and says why.
  // Mesa's software rasteriser starts a drawing thread per processor and wakes every one
  // of them for each frame; for one window the wake-ups cost more processor time than the
  // threads save (on a 15-core machine about 40 % of the program's time at 60 Hz at
  // 640x480). The count follows the pixels of the largest window the run can have, the
  // screen, and must be set before the driver loads, which reads it once.
  SDL_DisplayMode screen{};
  if (SDL_GetDesktopDisplayMode(0, &screen) != 0) screen = SDL_DisplayMode{};
  ChooseRasterThreads(screen.w, screen.h);
  SDL_GL_LoadLibrary(nullptr);
  InstallXErrorHandler();
  return true;
}

}  // namespace

bool VideoReady() {
  SdlState& s = State();
  if (s.videoTried) return s.videoReady;
  s.videoTried = true;
  InstallSignalHandling();
  s.videoReady = StartVideo();
  return s.videoReady;
}

namespace {

int KeepLoaded(dl_phdr_info* library, size_t, void*) {
  if (library->dlpi_name != nullptr && library->dlpi_name[0] != '\0')
    dlopen(library->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
  return 0;
}

}  // namespace

bool RestartVideo() {
  SdlState& s = State();
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!s.videoReady || driver == nullptr || std::strcmp(driver, "x11") != 0 || !s.natives.empty() ||
      !s.contexts.empty() || !core::Windows().empty()) {
    return false;
  }
  s.fullscreenMode.reset();  // its driver data belong to the old list
  // The end of SDL's video unloads the X libraries and the OpenGL driver, only for its
  // start to load them again; they are kept loaded instead, with what they hold.
  dl_iterate_phdr(KeepLoaded, nullptr);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  s.videoReady = StartVideo();
  if (s.videoReady && s.displayRequired) SDL_DisableScreenSaver();
  return s.videoReady;
}

NativeWindow* Native(HWND hWnd) {
  return core::IsLive(hWnd) ? static_cast<NativeWindow*>(hWnd->native) : nullptr;
}

SDL_Window* SdlWindow(HWND hWnd) {
  NativeWindow* native = Native(hWnd);
  return native ? native->window : nullptr;
}

HWND FromSdl(Uint32 windowId) {
  for (HWND w : core::Windows()) {
    SDL_Window* window = SdlWindow(w);
    if (window != nullptr && SDL_GetWindowID(window) == windowId) return w;
  }
  return nullptr;
}

namespace {

void SetIcon(HWND hWnd, SDL_Window* window) {
  const std::vector<IconImage>* images = GetIconImages(hWnd->icon);
  if (images == nullptr || images->empty()) return;
  const IconImage& image = *std::max_element(images->begin(), images->end(),
      [](const IconImage& a, const IconImage& b) { return a.width * a.height < b.width * b.height; });
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, image.width, image.height, 32, SDL_PIXELFORMAT_RGBA32);
  if (surface == nullptr) return;
  for (int y = 0; y < image.height; ++y) {
    auto* row = static_cast<Uint8*>(surface->pixels) + y * surface->pitch;
    for (int x = 0; x < image.width; ++x) {
      const PALETTEENTRY& c = image.palette[image.pixels[y * image.width + x]];
      Uint8* p = row + 4 * x;
      p[0] = c.peRed;
      p[1] = c.peGreen;
      p[2] = c.peBlue;
      p[3] = 255;
    }
  }
  SDL_SetWindowIcon(window, surface);
  SDL_FreeSurface(surface);
}

Uint32 WindowFlags(HWND hWnd, bool opengl) {
  Uint32 flags = SDL_WINDOW_HIDDEN;
  if (opengl) flags |= SDL_WINDOW_OPENGL;
  if (hWnd->style & WS_POPUP) flags |= SDL_WINDOW_BORDERLESS;
  // A sizing border lets the user resize and maximise the window; without one, SDL fixes
  // the window manager's minimum and maximum size to the window's size.
  if (hWnd->style & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
  if (hWnd->exStyle & WS_EX_TOPMOST) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
  return flags;
}

}  // namespace

bool MakeNative(HWND hWnd, bool opengl, int pixelFormat) {
  if (!VideoReady()) return false;
  if (opengl) SetGLAttributes(Formats()[pixelFormat - 1]);
  const RECT& c = hWnd->client;
  const bool foreign = State().foreignHost.has_value();
  SDL_Window* window = foreign ? AdoptForeign(hWnd, opengl)
                               : SDL_CreateWindow(hWnd->title.c_str(), c.left, c.top, std::max<LONG>(c.right - c.left, 1),
                                                  std::max<LONG>(c.bottom - c.top, 1), WindowFlags(hWnd, opengl));
  if (window == nullptr) {
    if (!foreign) std::fprintf(stderr, opengl ? "no OpenGL window: %s\n" : "no window: %s\n", SDL_GetError());
    return false;
  }
  auto native = std::make_unique<NativeWindow>();
  native->window = window;
  native->opengl = opengl;
  native->foreign = foreign;
  if (opengl) {
    // Another program's window may be destroyed at any moment, and SDL's making of a
    // context on it crashes on one destroyed meanwhile: it is held still till the context
    // is made, or found gone already and given up quietly, the end its owner asked for.
    std::optional<WindowHeldStill> still;
    if (foreign) still.emplace(window);
    if (still && !still->There()) {
      SDL_DestroyWindow(window);  // only SDL's record of it
      LoseForeignHost();
      return false;
    }
    // X11 fixes a window's visual when it is made, and SDL tells what a context really got
    // only once one exists: make the context now and hand it out at wglCreateContext.
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext previous = SDL_GL_GetCurrentContext();
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr) {
      if (!foreign || ForeignHostThere()) std::fprintf(stderr, "no OpenGL window: %s\n", SDL_GetError());
      SDL_DestroyWindow(window);  // of a foreign window, only SDL's record of it goes
      return false;
    }
    native->actual = DescribeCurrentContext();
    auto owned = std::make_unique<PlatformGLContext>();
    owned->context = context;
    owned->window = hWnd;
    owned->pixelFormat = pixelFormat;
    native->unclaimed = owned.get();
    State().contexts.push_back(std::move(owned));
    if (previous != nullptr) {
      SDL_GL_MakeCurrent(previousWindow, previous);
    } else {
      SDL_GL_MakeCurrent(window, nullptr);
    }
  }
  hWnd->native = native.get();
  State().natives.push_back(std::move(native));
  // The owner's window keeps its icon, its place on the screen and its visibility.
  if (foreign) return true;
  SetIcon(hWnd, window);
  ApplyFullscreen(hWnd);
  if (hWnd->visible) {
    SDL_ShowWindow(window);
    if (hWnd->minimized) SDL_MinimizeWindow(window);
  }
  return true;
}

void DestroyNative(HWND hWnd) {
  NativeWindow* native = static_cast<NativeWindow*>(hWnd->native);
  if (native == nullptr) return;
  SdlState& s = State();
  if (native->unclaimed != nullptr) {
    wglDeleteContext(native->unclaimed);
    native->unclaimed = nullptr;
  }
  if (CurrentContext() != nullptr && CurrentContext()->window == hWnd) {
    SDL_GL_MakeCurrent(native->window, nullptr);
    CurrentContext() = nullptr;
  }
  // A fullscreen window takes the display mode it changed with it.
  const bool fullscreen = (SDL_GetWindowFlags(native->window) & SDL_WINDOW_FULLSCREEN) == SDL_WINDOW_FULLSCREEN;
  if (fullscreen) ModeChangeStarting(native->window);
  SDL_DestroyWindow(native->window);
  if (fullscreen) ModeChangeDone(true);
  hWnd->native = nullptr;
  std::erase_if(s.natives, [native](const auto& owned) { return owned.get() == native; });
}

void ApplyFullscreen(HWND hWnd) {
  SDL_Window* window = SdlWindow(hWnd);
  if (window == nullptr || Native(hWnd)->foreign) return;
  const bool wanted = (hWnd->style & WS_POPUP) && State().fullscreenMode.has_value();
  const bool now = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) == SDL_WINDOW_FULLSCREEN;
  // The fullscreen at the desktop's mode is the window manager's (no panel or frame stays
  // on top), whatever mode a fullscreen window elsewhere asks for.
  if (hWnd->desktopFullscreen) {
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != SDL_WINDOW_FULLSCREEN_DESKTOP)
      SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    return;
  }
  if (wanted) {
    SDL_DisplayMode mode = *State().fullscreenMode;
    ModeChangeStarting(window);
    SDL_SetWindowDisplayMode(window, &mode);
    if (!now) SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN);
    ModeChangeDone(false);
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    core::SystemResized(hWnd, w, h);
    core::SystemMoved(hWnd, 0, 0);
  } else if (now) {
    ModeChangeStarting(window);
    SDL_SetWindowFullscreen(window, 0);
    ModeChangeDone(true);
  }
}

namespace {

class SdlWindowSystem : public core::WindowSystem {
 public:
  // A program asked to end opens no more windows (a start-up under way, say).
  bool CanCreateWindow() override { return !TerminationRequested() && VideoReady(); }

  void Shown(PlatformWindow& w, int command) override {
    if (w.native == nullptr && w.visible && !MakeNative(&w, false, 0)) return;
    SDL_Window* window = SdlWindow(&w);
    if (window == nullptr || Native(&w)->foreign) return;
    switch (command) {
      case SW_HIDE:
        SDL_HideWindow(window);
        break;
      case SW_MINIMIZE:
      case SW_SHOWMINIMIZED:
        SDL_MinimizeWindow(window);
        break;
      case SW_RESTORE:
      case SW_SHOWNORMAL:
        SDL_RestoreWindow(window);
        SDL_ShowWindow(window);
        SDL_RaiseWindow(window);
        ApplyFullscreen(&w);
        break;
      default:
        SDL_ShowWindow(window);
        SDL_RaiseWindow(window);
        break;
    }
  }

  void Moved(PlatformWindow& w) override {
    SDL_Window* window = SdlWindow(&w);
    if (window != nullptr && Native(&w)->foreign) return;
    if (window == nullptr || (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN)) return;
    // The window manager keeps a maximised window's size: the program's own size asks for
    // the window back in its normal state first.
    if (SDL_GetWindowFlags(window) & SDL_WINDOW_MAXIMIZED) SDL_RestoreWindow(window);
    SDL_SetWindowPosition(window, w.client.left, w.client.top);
    SDL_SetWindowSize(window, std::max<LONG>(w.client.right - w.client.left, 1),
                      std::max<LONG>(w.client.bottom - w.client.top, 1));
  }

  void TitleChanged(PlatformWindow& w) override {
    SDL_Window* window = SdlWindow(&w);
    if (window != nullptr && !Native(&w)->foreign) SDL_SetWindowTitle(window, w.title.c_str());
  }

  void StyleChanged(PlatformWindow& w) override {
    SDL_Window* window = SdlWindow(&w);
    if (window == nullptr || Native(&w)->foreign) return;
    SDL_SetWindowBordered(window, (w.style & WS_POPUP) ? SDL_FALSE : SDL_TRUE);
    SDL_SetWindowResizable(window, (w.style & WS_THICKFRAME) ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowAlwaysOnTop(window, (w.exStyle & WS_EX_TOPMOST) ? SDL_TRUE : SDL_FALSE);
    ApplyFullscreen(&w);
  }

  void DesktopFullscreen(PlatformWindow& w) override {
    SDL_Window* window = SdlWindow(&w);
    if (window == nullptr || Native(&w)->foreign) return;
    if (w.desktopFullscreen) {
      ApplyFullscreen(&w);
      return;
    }
    SDL_SetWindowFullscreen(window, 0);
    // SDL applies no frame and no sizing border to a fullscreen window, and forgets one
    // asked for meanwhile: both are asked for again now that the window is a window.
    SDL_SetWindowBordered(window, (w.style & WS_POPUP) ? SDL_FALSE : SDL_TRUE);
    SDL_SetWindowResizable(window, (w.style & WS_THICKFRAME) ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowPosition(window, w.client.left, w.client.top);
    SDL_SetWindowSize(window, std::max<LONG>(w.client.right - w.client.left, 1),
                      std::max<LONG>(w.client.bottom - w.client.top, 1));
  }

  void Focused(PlatformWindow& w) override {
    SDL_Window* window = SdlWindow(&w);
    if (window == nullptr || Native(&w)->foreign || SDL_GetKeyboardFocus() == window || !w.visible || w.minimized) return;
    // X refuses the focus to a window that is not viewable, and a minimised one is not,
    // whatever SDL has heard so far: its frame is unmapped by the window manager.
    if (CanTakeFocus(window)) SDL_SetWindowInputFocus(window);
  }

  void Destroyed(PlatformWindow& w) override { DestroyNative(&w); }

  bool ForeignHost(unsigned long id) override { return SetForeignHostWindow(id); }

  const char* NoDisplay() override { return VideoReady() ? nullptr : State().noDisplay.c_str(); }

  bool Pump(bool wait) override {
    DeliverEndRequest();
    if (!VideoReady()) return false;
    FollowForeign();
    SDL_Event event;
    if (wait) {
      if (SDL_WaitEvent(&event) == 0) return false;
      Translate(event);
    }
    while (SDL_PollEvent(&event)) Translate(event);
    FollowForeign();
    DeliverEndRequest();
    return true;
  }
};

}  // namespace
}  // namespace sdl_platform

core::WindowSystem& core::Backend() {
  static auto* system = new sdl_platform::SdlWindowSystem;  // never destroyed, as the state
  return *system;
}
