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

// From a crash or termination signal handler: puts the desktop's configuration back if the
// display is not in it. Uses only what ModeChangeStarting prepared: no allocation, and a
// connection nothing else writes to.
void RestoreDesktopAfterCrash();

}  // namespace sdl_platform
