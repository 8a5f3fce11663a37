// X below SDL: an error handler that keeps the run going, the viewable check behind the
// focus, and the desktop's display configuration kept for a crash.

#include "platform/sdl/sdl_x11.h"

#include "platform/desktop.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <dlfcn.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>

namespace sdl_platform {
namespace {

// Xlib's own handler prints the error and exits, and SDL's, put in front of it, only gives
// the display mode back first. A failed request (focus asked for a window the window
// manager has just hidden, say) is not worth the run: it is written down and forgotten.
constexpr int kErrorsShown = 20;
int errorsSeen = 0;
// The foreign window a hack draws into: errors about it are expected once it is gone.
XID quietAbout = 0;

int KeepRunning(Display* display, XErrorEvent* event) {
  if (quietAbout != 0 && event->resourceid == quietAbout) return 0;
  if (++errorsSeen > kErrorsShown) return 0;
  char what[160] = "";
  char request[80] = "";
  char number[16];
  XGetErrorText(display, event->error_code, what, sizeof what);
  std::snprintf(number, sizeof number, "%d", event->request_code);
  XGetErrorDatabaseText(display, "XRequest", number, number, request, sizeof request);
  std::fprintf(stderr, "X error %s in request %s (minor %d), ignored\n", what, request, event->minor_code);
  if (errorsSeen == kErrorsShown) std::fprintf(stderr, "X errors: further ones are not shown\n");
  std::fflush(stderr);
  return 0;
}

// A lost connection is another matter: the server and the desktop are gone, and Xlib's
// handler would exit through the program's destructors, which talk to the dead server
// again and wait for its answer for ever. The run ends here instead.
pid_t programProcess = 0;  // a message box's process shares the handler, not the words
void (*lastWords)() = nullptr;

int ServerGone(Display* /*display*/) {
  if (getpid() == programProcess) {
    std::fprintf(stderr, "X server connection lost: the run ends\n");
    std::fflush(stderr);
    // Once: what the last words do may meet the loss again.
    if (void (*words)() = lastWords) {
      lastWords = nullptr;
      words();
    }
  }
  _exit(1);
}

bool OnX11() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr && std::strcmp(driver, "x11") == 0;
}

bool X11Info(SDL_Window* window, SDL_SysWMinfo* info) {
  if (window == nullptr) return false;
  SDL_VERSION(&info->version);
  return SDL_GetWindowWMInfo(window, info) == SDL_TRUE && info->subsystem == SDL_SYSWM_X11;
}

// The desktop's configuration as it was before the first change: the screen's size and
// every CRTC that showed something. Fixed arrays: the crash path must not allocate.
constexpr int kCrtcs = 16;
constexpr int kOutputs = 8;
struct SavedCrtc {
  RRCrtc crtc = 0;
  int x = 0, y = 0;
  RRMode mode = 0;
  Rotation rotation = RR_Rotate_0;
  RROutput outputs[kOutputs]{};
  int outputCount = 0;
};
struct Desktop {
  Display* display = nullptr;      // ours alone; SDL's connection may be mid-request
  Window root = 0;
  XRRScreenResources* resources = nullptr;
  int width = 0, height = 0, widthMM = 0, heightMM = 0;
  SavedCrtc crtcs[kCrtcs];
  int crtcCount = 0;
};
Desktop desktop;
volatile sig_atomic_t desktopReady = 0;
volatile sig_atomic_t changing = 0;
volatile sig_atomic_t changed = 0;

void SaveDesktop(SDL_Window* window) {
  SDL_SysWMinfo info;
  if (!X11Info(window, &info)) return;
  Display* display = XOpenDisplay(DisplayString(info.info.x11.display));
  if (display == nullptr) return;
  int eventBase = 0, errorBase = 0;
  XRRScreenResources* resources = nullptr;
  if (XRRQueryExtension(display, &eventBase, &errorBase))
    resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
  if (resources == nullptr) {
    XCloseDisplay(display);
    return;
  }
  desktop.display = display;
  desktop.root = DefaultRootWindow(display);
  desktop.resources = resources;
  const int screen = DefaultScreen(display);
  desktop.width = DisplayWidth(display, screen);
  desktop.height = DisplayHeight(display, screen);
  desktop.widthMM = DisplayWidthMM(display, screen);
  desktop.heightMM = DisplayHeightMM(display, screen);
  for (int i = 0; i < resources->ncrtc && desktop.crtcCount < kCrtcs; ++i) {
    XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, resources->crtcs[i]);
    if (crtc == nullptr) continue;
    if (crtc->mode != None && crtc->noutput > 0) {
      SavedCrtc& saved = desktop.crtcs[desktop.crtcCount++];
      saved.crtc = resources->crtcs[i];
      saved.x = crtc->x;
      saved.y = crtc->y;
      saved.mode = crtc->mode;
      saved.rotation = crtc->rotation;
      for (int o = 0; o < crtc->noutput && o < kOutputs; ++o) saved.outputs[saved.outputCount++] = crtc->outputs[o];
    }
    XRRFreeCrtcInfo(crtc);
  }
  desktopReady = 1;
}

// Modes added while the program runs (xrandr) move the server's configuration time on,
// and a request with an older one is refused: the snapshot follows every change.
void RefreshResources() {
  XRRScreenResources* fresh = XRRGetScreenResourcesCurrent(desktop.display, desktop.root);
  if (fresh == nullptr) return;
  XRRFreeScreenResources(desktop.resources);
  desktop.resources = fresh;
}

}  // namespace

void InstallXErrorHandler() {
  static bool installed = false;
  if (installed || !OnX11()) return;
  installed = true;
  programProcess = getpid();
  XSetErrorHandler(KeepRunning);
  XSetIOErrorHandler(ServerGone);
}

bool CanTakeFocus(SDL_Window* window) {
  SDL_SysWMinfo info;
  if (!X11Info(window, &info)) return true;
  XWindowAttributes attributes;
  if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) == 0) return false;
  return attributes.map_state == IsViewable;
}

namespace {
Display* watch = nullptr;  // ours alone, for the foreign window's structure events
Window watched = 0;
}  // namespace

// The watcher waits for replies on its own connection only here, at the start of a hack,
// before any window of the program exists; a hack never changes the display mode, so SDL's
// connection never holds the server (see ModeChangeDone). Later it only reads events that
// have arrived (XPending), which never waits for the server.
bool WatchForeignWindow(unsigned long* id, int* width, int* height) {
  if (!OnX11()) return false;
  if (watch == nullptr) watch = XOpenDisplay(nullptr);
  if (watch == nullptr) return false;
  const Window window = *id != 0 ? static_cast<Window>(*id) : DefaultRootWindow(watch);
  quietAbout = window;
  XWindowAttributes attributes;
  if (XGetWindowAttributes(watch, window, &attributes) == 0) return false;
  XSelectInput(watch, window, StructureNotifyMask);
  XSync(watch, False);
  watched = window;
  *id = window;
  *width = attributes.width;
  *height = attributes.height;
  return true;
}

void PollForeignWindow(int* width, int* height, bool* gone) {
  if (watch == nullptr || watched == 0) return;
  while (XPending(watch) > 0) {
    XEvent event;
    XNextEvent(watch, &event);
    if (event.type == ConfigureNotify && event.xconfigure.window == watched) {
      *width = event.xconfigure.width;
      *height = event.xconfigure.height;
    } else if (event.type == DestroyNotify && event.xdestroywindow.window == watched) {
      *gone = true;
    }
  }
}

namespace {

// SDL's own connection during a mode change. SDL holds the server (XGrabServer) while it
// switches the mode and releases it with a request that it leaves in Xlib's buffer: until
// that goes out, the server answers no other connection, ours included, and a reply
// waited for there would never come. So SDL's buffer is sent before every wait on ours.
Display* sdlDisplay = nullptr;

void SendSdlRequests() {
  if (sdlDisplay != nullptr) XFlush(sdlDisplay);
}

}  // namespace

void ModeChangeStarting(SDL_Window* window) {
  changing = 1;
  SDL_SysWMinfo info;
  sdlDisplay = X11Info(window, &info) ? info.info.x11.display : nullptr;
  SendSdlRequests();
  if (!desktopReady && OnX11()) SaveDesktop(window);
}

void ModeChangeDone(bool desktopMode) {
  SendSdlRequests();
  sdlDisplay = nullptr;  // the window may be gone; the next change names its own
  if (desktopReady) RefreshResources();
  changed = desktopMode ? 0 : 1;
  changing = 0;
}

namespace {
volatile sig_atomic_t heldStill = 0;  // SDL's connection holds the server (WindowHeldStill)
}  // namespace

WindowHeldStill::WindowHeldStill(SDL_Window* window) {
  SDL_SysWMinfo info;
  if (!OnX11() || !X11Info(window, &info)) return;
  Display* display = info.info.x11.display;
  heldStill = 1;
  XGrabServer(display);
  display_ = display;
  // The answer comes once the server serves this connection alone: a window there now stays
  // until the release. One already gone gives an error about it, which is not shown.
  XWindowAttributes attributes;
  there_ = XGetWindowAttributes(display, info.info.x11.window, &attributes) != 0;
}

WindowHeldStill::~WindowHeldStill() {
  if (display_ == nullptr) return;
  Display* display = static_cast<Display*>(display_);
  XUngrabServer(display);
  XFlush(display);
  heldStill = 0;
}

// SDL's connection holds the server only inside a change or while a window is held still,
// and each ends with its requests sent (ModeChangeDone, ~WindowHeldStill): outside them, the
// replies waited for here come. Inside them they never would; the process's end lets the
// server go.
void RestoreDesktopAfterCrash() {
  if (!desktopReady || changing || heldStill || !changed) return;
  Display* display = desktop.display;
  XRRScreenResources* resources = desktop.resources;
  // The screen can only shrink around CRTCs that fit in it: switch them off, size the
  // screen, then show the desktop's modes again.
  for (int i = 0; i < desktop.crtcCount; ++i)
    XRRSetCrtcConfig(display, resources, desktop.crtcs[i].crtc, CurrentTime, 0, 0, None, RR_Rotate_0, nullptr, 0);
  XRRSetScreenSize(display, desktop.root, desktop.width, desktop.height, desktop.widthMM, desktop.heightMM);
  for (int i = 0; i < desktop.crtcCount; ++i) {
    SavedCrtc& saved = desktop.crtcs[i];
    XRRSetCrtcConfig(display, resources, saved.crtc, CurrentTime, saved.x, saved.y, saved.mode, saved.rotation,
                     saved.outputs, saved.outputCount);
  }
  XSync(display, False);
  changed = 0;
}

}  // namespace sdl_platform

void OnWindowSystemLost(void (*words)()) { sdl_platform::lastWords = words; }

// Mesa's software path asks X for the size of the window it draws into before every frame,
// and uses the answer whether or not the request failed: of a window that has just gone (a
// screen saver's, destroyed while a hack draws into it, between the look at its owner and
// the frame) it gets whatever its stack held, and has crashed presenting that. The program
// exports its own XGetGeometry (see CMakeLists.txt), which the driver's call finds before
// the library's: what the request does not answer reads as nothing, 0 x 0 at 0, 0.
extern "C" Status XGetGeometry(Display* display, Drawable drawable, Window* root, int* x, int* y,
                               unsigned int* width, unsigned int* height, unsigned int* border,
                               unsigned int* depth) {
  using Real = Status (*)(Display*, Drawable, Window*, int*, int*, unsigned int*, unsigned int*,
                          unsigned int*, unsigned int*);
  static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "XGetGeometry"));
  *root = 0;
  *x = *y = 0;
  *width = *height = *border = *depth = 0;
  if (real == nullptr) return 0;
  return real(display, drawable, root, x, y, width, height, border, depth);
}
