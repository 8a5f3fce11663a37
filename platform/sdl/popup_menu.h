#pragma once
// The seam between the SDL backend's TrackPopupMenu and the code that draws the popup
// menu. popup_menu.cmake, when present, adds the real menu (popup_menu.cpp, over Dear
// ImGui) to zs_platform_sdl; without it popup_menu_none.cpp is built instead, which
// shows nothing and reports the menu as dismissed.

#include <SDL.h>

#include "platform/menu_object.h"
#include "platform/win32.h"

namespace sdl_platform {

struct PopupRequest {
  HMENU menu = nullptr;             // the menu to show (walk MenuObject items)
  UINT flags = 0;                   // TPM_* flags as given to TrackPopupMenu
  POINT screen{};                   // the corner, screen coordinates
  POINT client{};                   // the same corner in the owner's client coordinates
  HWND owner = nullptr;
  SDL_Window* window = nullptr;     // the owner's SDL window; never null here
  SDL_GLContext context = nullptr;  // the context current on it (null: none is current)
  int width = 0;                    // the window's drawable size in pixels
  int height = 0;
};

// Runs the nested menu loop until the user picks an enabled command item (its number)
// or dismisses the menu (0). Called only with a window that is shown.
UINT RunPopupMenu(const PopupRequest& request);

// Hands an SDL event the menu loop does not use (window close, focus, size, pointer
// motion...) to the layer, translated into messages as the main loop would; they are
// taken from the queue after the menu has closed.
void ForwardEvent(const SDL_Event& event);

// The pointer position in the owner's client area, as GetCursorPos follows it.
POINT PointerInClient(HWND owner);

}  // namespace sdl_platform
