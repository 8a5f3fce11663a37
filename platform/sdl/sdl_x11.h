#pragma once
// What the SDL backend does with X itself, below SDL: errors that must not end the run,
// whether a window can take the focus, and the desktop's display mode kept aside so that
// a crash can still give it back (X keeps a mode change after its client has died).

#include <SDL.h>

namespace sdl_platform {

// Replaces Xlib's error handler, which ends the process, by one that writes the error to
// standard error and lets the run go on; a connection lost to the server ends the run at
// once, with status 1. Needs SDL's X11 video running; once is enough.
void InstallXErrorHandler();

// Whether X would give the window the input focus: it and every ancestor, the window
// manager's frame included, are mapped. True where the window system is not X.
bool CanTakeFocus(SDL_Window* window);

// Called around every display-mode change SDL makes. Before the first change the desktop's
// configuration is read on a connection of its own, kept for RestoreDesktopAfterCrash;
// while a change is under way (SDL holds the server) nothing may be restored.
void ModeChangeStarting(SDL_Window* window);
void ModeChangeDone(bool desktopMode);

// The window of another program that a screen-saver hack draws into, watched on a
// connection of the layer's own for its size and its end. *id 0 means the screen's root
// window and becomes its id. False (quietly) when there is no such window. X errors about
// the watched window are not shown: it may go at any moment, and that is no fault.
bool WatchForeignWindow(unsigned long* id, int* width, int* height);
// What the watched window did since the last call: its new size, or that it is gone.
void PollForeignWindow(int* width, int* height, bool* gone);

// While one lives, the X server serves SDL's connection alone, so that no other program
// can destroy the window meanwhile: SDL asks X for a window's attributes before it makes an
// OpenGL context on it and uses the visual they name whether or not the request failed, and
// of another program's window destroyed in between it reads its stack for the visual and
// crashes. Taken just for the making of a context on a foreign window; on every path it is
// released and sent at once, since until then every other client, the desktop's included,
// waits. Does nothing where the window system is not X.
class WindowHeldStill {
 public:
  explicit WindowHeldStill(SDL_Window* window);
  ~WindowHeldStill();
  WindowHeldStill(const WindowHeldStill&) = delete;
  WindowHeldStill& operator=(const WindowHeldStill&) = delete;
  // Whether the window was still there once the server was held (true off X).
  bool There() const { return there_; }

 private:
  void* display_ = nullptr;  // SDL's Display, held
  bool there_ = true;
};

// From a crash or termination signal handler: puts the desktop's configuration back if the
// display is not in it. Uses only what ModeChangeStarting prepared: no allocation, and a
// connection nothing else writes to.
void RestoreDesktopAfterCrash();

}  // namespace sdl_platform
