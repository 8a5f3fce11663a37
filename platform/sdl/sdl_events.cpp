// SDL events into window messages: keys as virtual keys (typed text as WM_CHAR), buttons
// with client coordinates, the window manager's moves, sizes, focus, minimising and close.

#include "platform/common/core_state.h"
#include "platform/sdl/popup_menu.h"
#include "platform/sdl/sdl_signals.h"
#include "platform/sdl/sdl_state.h"

namespace sdl_platform {
namespace {

// Letters, digits and F1 to F12 are mapped by their offset in SDL's consecutive codes: SDLK_c -
// SDLK_a is 2, and 'A' + 2 gives 'C'. The switch covers the rest, folding left and right modifiers
// into one code. A key with no entry gives 0, which Key takes as "post nothing".
UINT VirtualKey(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return 'A' + static_cast<UINT>(key - SDLK_a);
  if (key >= SDLK_0 && key <= SDLK_9) return '0' + static_cast<UINT>(key - SDLK_0);
  if (key >= SDLK_F1 && key <= SDLK_F12) return VK_F1 + static_cast<UINT>(key - SDLK_F1);
  switch (key) {
    case SDLK_UP: return VK_UP;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_TAB: return VK_TAB;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_PAUSE: return VK_PAUSE;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_HOME: return VK_HOME;
    case SDLK_END: return VK_END;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_PRINTSCREEN: return VK_SNAPSHOT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return VK_MENU;
    default: return 0;
  }
}

// The target of keyboard input: the window SDL names, else the active one.
HWND KeyTarget(Uint32 windowId) {
  // Both lookups can come back null, so Key and Text test the result before posting.
  HWND w = FromSdl(windowId);
  return w != nullptr ? w : core::ActiveWindow();
}

// The mask is built from SDL's current button and modifier state, not from the event being
// translated, so it reflects what SDL had gathered by its last pump.
WPARAM ButtonsHeld() {
  const Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
  const SDL_Keymod mods = SDL_GetModState();
  WPARAM held = 0;
  if (buttons & SDL_BUTTON_LMASK) held |= MK_LBUTTON;
  if (buttons & SDL_BUTTON_RMASK) held |= MK_RBUTTON;
  if (buttons & SDL_BUTTON_MMASK) held |= MK_MBUTTON;
  if (mods & KMOD_SHIFT) held |= MK_SHIFT;
  if (mods & KMOD_CTRL) held |= MK_CONTROL;
  return held;
}

void Key(const SDL_KeyboardEvent& key, bool down) {
  HWND w = KeyTarget(key.windowID);
  const UINT vk = VirtualKey(key.keysym.sym);
  if (w == nullptr || vk == 0) return;
  // Just the press is replaced by the close request; the later release of F4 still goes out as an
  // ordinary WM_KEYUP.
  if (down && vk == VK_F4 && (key.keysym.mod & KMOD_ALT)) {
    // Alt+F4 asks to close the window, as the system menu would.
    core::Post(w, WM_SYSCOMMAND, SC_CLOSE, 0);
    return;
  }
  // The low word is a repeat count of 1, bit 30 marks a key that was already down and bit 31 a
  // release. A first press gives 1, an auto-repeat 0x40000001 and a release 0x80000001.
  const LPARAM info = 1 | (key.repeat ? (1 << 30) : 0) | (down ? 0 : (1u << 31));
  core::Post(w, down ? WM_KEYDOWN : WM_KEYUP, vk, info);
}

void Text(const SDL_TextInputEvent& text) {
  HWND w = KeyTarget(text.windowID);
  if (w == nullptr) return;
  // UTF-8 to code points; characters beyond 16 bits are not typed.
  const auto* p = reinterpret_cast<const unsigned char*>(text.text);
  while (*p != 0) {
    UINT code = *p;
    // The lead byte tells how many continuation bytes follow, and the mask below strips its length
    // bits. For C3 A9, more is 1, C3 leaves 3, and (3 << 6) | 0x29 gives 0xE9.
    int more = code < 0x80 ? 0 : code < 0xE0 ? 1 : code < 0xF0 ? 2 : 3;
    code &= more == 0 ? 0x7F : more == 1 ? 0x1F : more == 2 ? 0x0F : 0x07;
    ++p;
    // Stops at the first byte that is not a continuation, the terminating zero included, so a
    // cut-off sequence never reads past the end. It leaves more above 0, and the character is
    // dropped.
    for (; more > 0 && (*p & 0xC0) == 0x80; --more, ++p) code = (code << 6) | (*p & 0x3F);
    if (more == 0 && code <= 0xFFFF) core::Post(w, WM_CHAR, code, 1);
  }
}

// Unlike keys, a button without a known window is dropped: its coordinates are relative to that
// window and would mean nothing in the active one.
void Button(const SDL_MouseButtonEvent& button, bool down) {
  HWND w = FromSdl(button.windowID);
  if (w == nullptr) return;
  // GetCursorPos answers with the SetCursorPos position while warpedTo is set. Pointer input ends
  // that, so later calls ask SDL again. This comes before the switch, so buttons that post no
  // message clear it too.
  State().warpedTo.reset();
  UINT message = 0;
  switch (button.button) {
    case SDL_BUTTON_LEFT: message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
    case SDL_BUTTON_RIGHT: message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
    case SDL_BUTTON_MIDDLE: message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
    default: return;
  }
  core::Post(w, message, ButtonsHeld(), MAKELPARAM(button.x, button.y));
}

void Motion(const SDL_MouseMotionEvent& motion) {
  HWND w = FromSdl(motion.windowID);
  if (w == nullptr) return;
  State().warpedTo.reset();
  core::Post(w, WM_MOUSEMOVE, ButtonsHeld(), MAKELPARAM(motion.x, motion.y));
}

void WindowEvent(const SDL_WindowEvent& event) {
  HWND w = FromSdl(event.windowID);
  if (w == nullptr) return;
  switch (event.event) {
    case SDL_WINDOWEVENT_EXPOSED:
      w->needsPaint = true;
      break;
    case SDL_WINDOWEVENT_MOVED:
      core::SystemMoved(w, event.data1, event.data2);
      break;
    // SDL sends this for size changes made by the program as well as by the user, while
    // SDL_WINDOWEVENT_RESIZED covers just the latter.
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      core::SystemResized(w, event.data1, event.data2);
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      core::SystemMinimized(w, true);
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
      core::SystemMinimized(w, false);
      // A focus gain that arrived while the window was still marked minimized was ignored below,
      // so activation is made up for here, once the mark is cleared.
      if (SDL_GetKeyboardFocus() == SdlWindow(w)) core::QueueActivation(w, true, false);
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      if (!w->minimized) core::QueueActivation(w, true, false);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      core::QueueActivation(w, false, w->minimized);
      break;
    case SDL_WINDOWEVENT_CLOSE:
      core::Post(w, WM_CLOSE, 0, 0);
      break;
    case SDL_WINDOWEVENT_LEAVE:
      core::Post(w, WM_MOUSELEAVE, 0, 0);
      break;
    default:
      break;
  }
}

}  // namespace

void Translate(const SDL_Event& event) {
  // On another program's window (a screen saver's) the keys and the pointer are its
  // owner's business: they end the saver there, and nothing here acts on them.
  if (State().foreignHost) {
    // Window events and SDL_QUIT still pass, so such a window goes on being painted, resized and
    // closed.
    switch (event.type) {
      case SDL_KEYDOWN: case SDL_KEYUP: case SDL_TEXTINPUT:
      case SDL_MOUSEBUTTONDOWN: case SDL_MOUSEBUTTONUP: case SDL_MOUSEMOTION: case SDL_MOUSEWHEEL:
        return;
      default: break;
    }
  }
  switch (event.type) {
    case SDL_KEYDOWN: Key(event.key, true); break;
    case SDL_KEYUP: Key(event.key, false); break;
    case SDL_TEXTINPUT: Text(event.text); break;
    case SDL_MOUSEBUTTONDOWN: Button(event.button, true); break;
    case SDL_MOUSEBUTTONUP: Button(event.button, false); break;
    case SDL_MOUSEMOTION: Motion(event.motion); break;
    case SDL_WINDOWEVENT: WindowEvent(event.window); break;
    case SDL_QUIT:
      // A requested end goes through DeliverEndRequest, which acts once however many quit events
      // come; an ordinary quit asks the windows to close every time.
      if (TerminationRequested()) {
        DeliverEndRequest();
      } else {
        for (HWND w : core::Windows()) core::Post(w, WM_CLOSE, 0, 0);
      }
      break;
    default: break;
  }
}

// The flag is set after the test for a request, so calling this early does not use up the one
// delivery.
void DeliverEndRequest() {
  static bool delivered = false;
  if (delivered || !TerminationRequested()) return;
  delivered = true;
  // With no window there is nobody to receive WM_CLOSE, so the quit message is posted directly and
  // the loop below does nothing.
  if (core::Windows().empty()) PostQuitMessage(0);
  for (HWND w : core::Windows()) core::Post(w, WM_CLOSE, 0, 0);
}

// Taking the same path as the main loop keeps the foreignHost filter and the clearing of warpedTo
// in force for events handed over by the menu.
void ForwardEvent(const SDL_Event& event) { Translate(event); }

}  // namespace sdl_platform
