#pragma once
// The SDL backend's state, in one place: whether video works, the display mode in force
// for fullscreen windows, the pointer as the windows' events report it, and the contexts.

#include <SDL.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/common/core.h"

struct PlatformGLContext {
  SDL_GLContext context = nullptr;
  HWND window = nullptr;      // the window it was made for
  int pixelFormat = 0;        // that window's format when it was made
  bool swapControlKnown = false;
  bool swapControl = false;   // the swap interval can really be set
};

namespace sdl_platform {

// What a native window was made with and what it really got.
struct NativeWindow {
  SDL_Window* window = nullptr;
  bool opengl = false;
  PIXELFORMATDESCRIPTOR actual{};      // the format the context really has (opengl only)
  PlatformGLContext* unclaimed = nullptr;  // the context made to learn the format, not yet handed out
  // Another program's window (a screen saver's), drawn into but never moved, resized,
  // shown, hidden or destroyed; its owner takes its input.
  bool foreign = false;
  bool foreignGone = false;
};

struct SdlState {
  bool videoTried = false;
  // Why SDL's video could not start, as the line written to standard error; empty while it runs.
  std::string noDisplay;
  bool videoReady = false;
  // A changed display mode applies to popup windows (fullscreen); none: the desktop's.
  std::optional<SDL_DisplayMode> fullscreenMode;
  // The last SetCursorPos, reported until the pointer moves on its own.
  std::optional<POINT> warpedTo;
  std::vector<std::unique_ptr<NativeWindow>> natives;
  // Made and deleted on the thread that runs the windows; made current on any thread.
  std::vector<std::unique_ptr<PlatformGLContext>> contexts;
  // The program asked to keep the display on (the screen saver held off).
  bool displayRequired = false;
  // The foreign window the program's windows are realised on (SetForeignHost), if any.
  std::optional<unsigned long> foreignHost;
  bool consoleAttached = false;
  bool consoleFreed = false;
};

SdlState& State();
// The context current on the calling thread, as OpenGL has one per thread (a renderer reads
// frames back on threads of its own); null for none.
PlatformGLContext*& CurrentContext();
// Starts SDL's video once; false (with the reason on standard error, once) when there is no display.
bool VideoReady();
// Starts SDL's video anew, so that it lists the display's modes again: SDL reads them once
// and never sees a mode added since (xrandr). Only on X11, and only while the program has
// no window and no OpenGL context, which die with the video; false when it did not.
bool RestartVideo();
NativeWindow* Native(HWND hWnd);
SDL_Window* SdlWindow(HWND hWnd);
HWND FromSdl(Uint32 windowId);
// Makes the real window for a window that has none yet (opengl: with the format's GL attributes).
bool MakeNative(HWND hWnd, bool opengl, int pixelFormat);
void DestroyNative(HWND hWnd);
// SetForeignHost: the window is there and watched from now on.
bool SetForeignHostWindow(unsigned long id);
// Realises a window on the foreign host window instead of a new one.
SDL_Window* AdoptForeign(HWND hWnd, bool opengl);
// Follows the foreign host's size and, once it is gone, asks every window to close (with
// no window yet, the quit message is posted).
void FollowForeign();
// The foreign host found gone by a look of the layer's own, before its owner's word of it
// arrived: the same as FollowForeign does then.
void LoseForeignHost();
// Whether the foreign host is still there, after what its owner did so far: a failure on a
// window its owner has just destroyed is no failure to report.
bool ForeignHostThere();
// Puts a window in or out of fullscreen as its style and the display mode in force say.
void ApplyFullscreen(HWND hWnd);
// Turns one SDL event into messages.
void Translate(const SDL_Event& event);
// Once a signal asked the program to end: every window is asked to close, as the window
// manager's close button would (with no window, the quit message is posted). Once only.
void DeliverEndRequest();
// The offered pixel formats.
const std::vector<PIXELFORMATDESCRIPTOR>& Formats();
void SetGLAttributes(const PIXELFORMATDESCRIPTOR& pfd);
PIXELFORMATDESCRIPTOR DescribeCurrentContext();

}  // namespace sdl_platform
