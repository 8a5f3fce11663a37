// Window classes and top-level windows, shared by both backends. What reaches the screen
// is the backend's business (core::Backend()); the order of the messages a window
// procedure sees is decided here, once.

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/common/core.h"
#include "platform/common/core_state.h"
#include "platform/desktop.h"

namespace core {

// WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so both bits must be set for a caption. With
// WS_THICKFRAME as well the frame is 4, 27, 4, 4; WS_BORDER alone gives 1 on each side.
RECT WindowSystem::Frame(DWORD style, DWORD /*exStyle*/) {
  const LONG border = (style & WS_THICKFRAME) ? 4 : (style & (WS_BORDER | WS_DLGFRAME)) ? 1 : 0;
  const LONG caption = (style & WS_CAPTION) == WS_CAPTION ? 23 : 0;
  return RECT{border, border + caption, border, border};
}

std::string Hex(DWORD value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(value));
  return text;
}

// Null becomes an empty string. The cast to unsigned char is needed because tolower is undefined
// for negative values, which a plain char can hold.
std::string Lower(const char* text) {
  std::string result = text ? text : "";
  for (char& c : result) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return result;
}

const std::vector<HWND>& Windows() { return State().order; }

// Looks the pointer up without following it, so a handle to a destroyed window can be tested. A
// window in the middle of DestroyWindow still counts as live until it leaves the order list.
bool IsLive(HWND hWnd) {
  const auto& order = State().order;
  return hWnd != nullptr && std::find(order.begin(), order.end(), hWnd) != order.end();
}

HWND ActiveWindow() { return State().appActive ? State().active : nullptr; }

// Runs the window procedure before returning. The procedure may destroy any window, this one
// included, so a caller must ask IsLive again before it touches the window.
LRESULT Send(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsLive(hWnd) || hWnd->proc == nullptr) return 0;
  return hWnd->proc(hWnd, message, wParam, lParam);
}

namespace {

void SendClientArea(HWND hWnd) {
  const RECT& c = hWnd->client;
  Send(hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.right - c.left, c.bottom - c.top));
  Send(hWnd, WM_MOVE, 0, MAKELPARAM(c.left, c.top));
}

// Takes the frame off an outer rectangle. With a frame of 4, 27, 4, 4, a window of 648x511 at 0,0
// has its client area from 4,27 to 644,507, which is 640x480.
RECT ClientFromOuter(DWORD style, DWORD exStyle, int x, int y, int width, int height) {
  const RECT frame = Backend().Frame(style, exStyle);
  if (x == CW_USEDEFAULT) x = 0;
  if (y == CW_USEDEFAULT) y = 0;
  RECT client{x + frame.left, y + frame.top, x + width - frame.right, y + height - frame.bottom};
  // An outer size smaller than its frame gives an empty client area, not a negative one.
  client.right = std::max(client.right, client.left);
  client.bottom = std::max(client.bottom, client.top);
  return client;
}

// The visible and minimized flags are the truth and the two style bits only mirror them, so this
// must run after a change to either flag or to the style.
void SyncStyleBits(HWND hWnd) {
  hWnd->style = hWnd->visible ? (hWnd->style | WS_VISIBLE) : (hWnd->style & ~WS_VISIBLE);
  hWnd->style = hWnd->minimized ? (hWnd->style | WS_MINIMIZE) : (hWnd->style & ~WS_MINIMIZE);
}

// The window system can take the focus away and give it straight back (a window manager
// that passes it through a window of its own, a box that closes). When the change is undone
// before the program has seen any of the messages that announced it, those messages are
// taken back: the program would otherwise act on a state already gone (minimise a
// fullscreen window that has the focus again) and then hear of the new one after it.
bool TakeBackUnseen(HWND hWnd, bool wasActivation) {
  std::deque<MSG>& queue = State().queue;
  auto announced = [&](const MSG& m) {
    if (m.hwnd != hWnd) return false;
    // wasActivation names the direction to look for: true matches the messages of a gain, false
    // those of a loss.
    if (m.message == WM_ACTIVATEAPP) return (m.wParam != 0) == wasActivation;
    // A nonzero high word marks a change that came with minimising; that one is not taken back.
    if (m.message == WM_ACTIVATE)
      return (LOWORD(m.wParam) != WA_INACTIVE) == wasActivation && HIWORD(m.wParam) == 0;
    return false;
  };
  const auto app = std::find_if(queue.begin(), queue.end(), [&](const MSG& m) {
    return announced(m) && m.message == WM_ACTIVATEAPP;
  });
  const auto window = std::find_if(queue.begin(), queue.end(), [&](const MSG& m) {
    return announced(m) && m.message == WM_ACTIVATE;
  });
  // Both halves must still be waiting. If the program has already read one of them, it knows of
  // the change and has to be told of the opposite one in the normal way.
  if (app == queue.end() || window == queue.end()) return false;
  std::erase_if(queue, announced);
  return true;
}

// A change the program is told of at once (it minimised or showed the window itself)
// describes the state in force; what the queue still holds about activation is older, and
// arriving afterwards it would undo the newer change in the program's eyes (a fullscreen
// mode put back for a minimised window).
void DropQueuedActivation() {
  std::erase_if(State().queue, [](const MSG& m) { return m.message == WM_ACTIVATE || m.message == WM_ACTIVATEAPP; });
}

}  // namespace

// Moves the activation state and tells the program, by Send when sendNow is set and through the
// queue otherwise. The state is changed before the first message goes out, so a window procedure
// that asks for the active window during the change gets the new answer.
void Activation(HWND hWnd, bool active, bool minimized, bool sendNow) {
  CoreState& s = State();
  // Keys let go of in another window never come here as key messages.
  if (!active) s.keysDown = {};
  // Only a change that is still wholly unseen is taken back; the other messages stay.
  if (!sendNow && !minimized) {
    // For example, a loss has queued WA_INACTIVE and WM_ACTIVATEAPP 0 and the focus returns before
    // either is read: both are removed, nothing new is posted, and the program never notices.
    if (active && !s.appActive && s.active == nullptr && TakeBackUnseen(hWnd, false)) {
      s.active = hWnd;
      s.appActive = true;
      s.focus = hWnd;
      return;
    }
    if (!active && s.appActive && s.active == hWnd && TakeBackUnseen(hWnd, true)) {
      s.appActive = false;
      s.active = nullptr;
      return;
    }
  }
  auto deliver = [&](HWND target, UINT message, WPARAM wParam) {
    if (sendNow) {
      Send(target, message, wParam, 0);
    } else {
      Post(target, message, wParam, 0);
    }
  };
  // Goes into the high word of WM_ACTIVATE's wParam, where a program reads whether the window is
  // minimised.
  const WPARAM minimisedWord = minimized ? 1 : 0;
  if (active) {
    // Repeated reports of the same activation send nothing.
    if (s.appActive && s.active == hWnd) return;
    if (sendNow) DropQueuedActivation();
    const bool appWasActive = s.appActive;
    // When activation passes between two windows of the program, the old one gets WM_ACTIVATE
    // only; WM_ACTIVATEAPP is for the program as a whole, which stays active.
    HWND previous = s.appActive ? s.active : nullptr;
    s.active = hWnd;
    s.appActive = true;
    s.focus = hWnd;
    if (previous != nullptr) deliver(previous, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0));
    if (!appWasActive) deliver(hWnd, WM_ACTIVATEAPP, 1);
    deliver(hWnd, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, minimisedWord));
  } else {
    // A loss counts only for the window that is active now, so a late one for a window already
    // replaced changes nothing.
    if (!s.appActive || s.active != hWnd) return;
    if (sendNow) DropQueuedActivation();
    s.appActive = false;
    s.active = nullptr;
    // A loss tells the window first and the program second, the reverse of a gain. The focus field
    // is left as it was.
    deliver(hWnd, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, minimisedWord));
    deliver(hWnd, WM_ACTIVATEAPP, 0);
  }
}

// The queued form: the program hears of the change when it next takes messages, not in the middle
// of its own code.
void QueueActivation(HWND hWnd, bool active, bool minimized) {
  if (IsLive(hWnd)) Activation(hWnd, active, minimized, false);
}

// The immediate form, for changes that the program's own calls bring about: the messages have been
// handled when this returns.
void SendActivation(HWND hWnd, bool active, bool minimized) {
  if (IsLive(hWnd)) Activation(hWnd, active, minimized, true);
}

void SystemMoved(HWND hWnd, int clientX, int clientY) {
  if (!IsLive(hWnd)) return;
  RECT& c = hWnd->client;
  // A report that only repeats the known place posts nothing, so a move already recorded is not
  // announced twice.
  if (c.left == clientX && c.top == clientY) return;
  const LONG w = c.right - c.left, h = c.bottom - c.top;
  c = RECT{clientX, clientY, clientX + w, clientY + h};
  Post(hWnd, WM_MOVE, 0, MAKELPARAM(clientX, clientY));
}

void SystemResized(HWND hWnd, int clientWidth, int clientHeight) {
  if (!IsLive(hWnd)) return;
  RECT& c = hWnd->client;
  if (c.right - c.left == clientWidth && c.bottom - c.top == clientHeight) return;
  // The top left corner stays; only the far edges follow the new size.
  c.right = c.left + clientWidth;
  c.bottom = c.top + clientHeight;
  Post(hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(clientWidth, clientHeight));
}

void SystemMinimized(HWND hWnd, bool minimized) {
  if (!IsLive(hWnd) || hWnd->minimized == minimized) return;
  hWnd->minimized = minimized;
  SyncStyleBits(hWnd);
  // Minimising takes the activation away as well. Restoring changes only the flag and style here
  // and queues no activation.
  if (minimized) QueueActivation(hWnd, false, true);
}

}  // namespace core

using core::Backend;
using core::State;

HMODULE GetModuleHandle(LPCSTR moduleName) {
  // The handle is just the address of a field in the shared state; named modules are not found.
  return moduleName == nullptr ? &State().module : nullptr;
}

ATOM RegisterClassEx(const WNDCLASSEX* windowClass) {
  if (windowClass == nullptr) return 0;
  Backend().Note("RegisterClassEx", windowClass->lpszClassName ? windowClass->lpszClassName : "");
  if (!Backend().CanRegisterClass()) return 0;
  if (windowClass->lpfnWndProc == nullptr || windowClass->lpszClassName == nullptr ||
      windowClass->lpszClassName[0] == '\0')
    return 0;
  // Class names are matched without regard to case, so the lowered name is the key, while the
  // entry keeps the spelling given for the windows made from it.
  const std::string key = core::Lower(windowClass->lpszClassName);
  auto& classes = State().classes;
  if (classes.count(key) != 0) return 0;
  core::ClassEntry entry{*windowClass, windowClass->lpszClassName};
  // These pointers belong to the caller and may not outlive the call, so the stored copy drops
  // them.
  entry.wc.lpszClassName = nullptr;
  entry.wc.lpszMenuName = nullptr;
  classes.emplace(key, entry);
  return static_cast<ATOM>(State().nextAtom++);
}

BOOL UnregisterClass(LPCSTR className, HINSTANCE /*instance*/) {
  const std::string key = core::Lower(className);
  auto& classes = State().classes;
  auto found = classes.find(key);
  if (found == classes.end()) return FALSE;
  // A class stays registered while a live window uses it.
  for (HWND w : State().order)
    if (core::Lower(w->className.c_str()) == key) return FALSE;
  classes.erase(found);
  return TRUE;
}

HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                    int width, int height, HWND /*parent*/, HMENU menu, HINSTANCE instance,
                    LPVOID param) {
  char args[160];
  std::snprintf(args, sizeof args, "%s '%s' style=%s ex=%s %d,%d %dx%d", className ? className : "",
                windowName ? windowName : "", core::Hex(style).c_str(), core::Hex(exStyle).c_str(), x,
                y, width, height);
  Backend().Note("CreateWindowEx", args);
  auto found = State().classes.find(core::Lower(className));
  if (found == State().classes.end() || !Backend().CanCreateWindow()) return nullptr;

  auto owned = std::make_unique<PlatformWindow>();
  HWND w = owned.get();
  w->className = found->second.name;
  w->title = windowName ? windowName : "";
  w->proc = found->second.wc.lpfnWndProc;
  // The window starts hidden whatever the caller asked for; ShowWindow at the end sets the bit
  // along with the visible flag.
  w->style = style & ~WS_VISIBLE;
  w->exStyle = exStyle;
  w->icon = found->second.wc.hIcon;
  w->client = core::ClientFromOuter(style, exStyle, x, y, width, height);
  w->dc.window = w;
  // The windows list owns the object and the order list holds the plain pointer. Both must be
  // filled before WM_CREATE, because Send reaches only windows in the order list.
  State().windows.push_back(std::move(owned));
  State().order.push_back(w);
  Backend().Created(*w);

  // Mind the field order: height before width and y before x. The values are those the caller
  // passed, CW_USEDEFAULT included.
  CREATESTRUCT create{param, instance, menu, nullptr, height, width, y, x, static_cast<LONG>(style),
                      windowName, className, exStyle};
  // An answer of -1 refuses the window. It is then destroyed in the usual way, so its procedure
  // still gets WM_DESTROY.
  if (core::Send(w, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
    DestroyWindow(w);
    return nullptr;
  }
  // The procedure may have destroyed the window itself while handling WM_CREATE.
  if (!core::IsLive(w)) return nullptr;
  core::SendClientArea(w);
  if ((style & WS_VISIBLE) && core::IsLive(w)) ShowWindow(w, SW_SHOW);
  return core::IsLive(w) ? w : nullptr;
}

BOOL SetDesktopFullscreen(HWND hWnd, BOOL on) {
  if (!core::IsLive(hWnd)) return FALSE;
  Backend().Note("SetDesktopFullscreen", on ? "1" : "0");
  const bool wanted = on != FALSE;
  // Also protects windowedClient: a second request for fullscreen would otherwise save the
  // screen's rectangle as the place to come back to.
  if (hWnd->desktopFullscreen == wanted) return TRUE;
  const RECT before = hWnd->client;
  if (wanted) {
    // The place and size to come back to; the window system may know them too, but a
    // window manager that forgets them must not decide the window's size.
    hWnd->windowedClient = hWnd->client;
    PlatformDC& screen = State().screenDC;
    hWnd->client = RECT{0, 0, GetDeviceCaps(&screen, HORZRES), GetDeviceCaps(&screen, VERTRES)};
  } else {
    hWnd->client = hWnd->windowedClient;
  }
  hWnd->desktopFullscreen = wanted;
  Backend().DesktopFullscreen(*hWnd);
  const RECT& c = hWnd->client;
  if (c.right - c.left != before.right - before.left || c.bottom - c.top != before.bottom - before.top)
    core::Send(hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.right - c.left, c.bottom - c.top));
  // IsLive has to come first: c refers into the window, which may have been destroyed while it
  // handled WM_SIZE.
  if (core::IsLive(hWnd) && (c.left != before.left || c.top != before.top))
    core::Send(hWnd, WM_MOVE, 0, MAKELPARAM(c.left, c.top));
  if (core::IsLive(hWnd)) hWnd->needsPaint = true;
  return TRUE;
}

BOOL SetForeignHost(unsigned long id) {
  Backend().Note("SetForeignHost", core::Hex(static_cast<DWORD>(id)));
  return Backend().ForeignHost(id) ? TRUE : FALSE;
}

const char* WhyNoDisplay() { return Backend().NoDisplay(); }

BOOL DestroyWindow(HWND hWnd) {
  if (!core::IsLive(hWnd) || hWnd->beingDestroyed) return FALSE;
  Backend().Note("DestroyWindow", "");
  // The messages below run the window procedure, which may call DestroyWindow again; this flag
  // makes the inner call return FALSE.
  hWnd->beingDestroyed = true;
  // The loss of activation comes before WM_DESTROY, while the window is still whole. Nothing is
  // sent if it was not the active one.
  core::SendActivation(hWnd, false, false);
  core::Send(hWnd, WM_DESTROY, 0, 0);
  Backend().Destroyed(*hWnd);
  core::CoreState& s = State();
  // Messages still waiting for this window go with it, so none is dispatched to a freed one.
  std::erase_if(s.queue, [hWnd](const MSG& m) { return m.hwnd == hWnd; });
  if (s.focus == hWnd) s.focus = nullptr;
  // Catches a window that its own procedure made active again during the messages above.
  if (s.active == hWnd) {
    s.active = nullptr;
    s.appActive = false;
  }
  std::erase(s.order, hWnd);
  // Frees the window; from here hWnd may only be compared, not followed.
  std::erase_if(s.windows, [hWnd](const auto& owned) { return owned.get() == hWnd; });
  return TRUE;
}

BOOL IsWindow(HWND hWnd) { return core::IsLive(hWnd) ? TRUE : FALSE; }

// The answer is whether the window was visible before, not whether the call worked: the first
// showing of a new window gives FALSE.
BOOL ShowWindow(HWND hWnd, int command) {
  if (!core::IsLive(hWnd)) return FALSE;
  Backend().Note("ShowWindow", std::to_string(command));
  const bool wasVisible = hWnd->visible;
  const bool wasMinimized = hWnd->minimized;
  switch (command) {
    case SW_HIDE:
      hWnd->visible = false;
      break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
      // A minimised window still counts as visible.
      hWnd->visible = true;
      hWnd->minimized = true;
      break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
    case SW_MAXIMIZE:
      hWnd->visible = true;
      hWnd->minimized = false;
      break;
    // SW_SHOW and the like leave the minimised flag alone, so a minimised window stays so.
    default:
      hWnd->visible = true;
      break;
  }
  core::SyncStyleBits(hWnd);
  Backend().Shown(*hWnd, command);
  if (!core::IsLive(hWnd)) return wasVisible;
  if (!hWnd->visible || hWnd->minimized) {
    core::SendActivation(hWnd, false, hWnd->minimized);
  } else if (!hWnd->shownOnce || wasMinimized) {
    hWnd->shownOnce = true;
    hWnd->needsPaint = true;
    core::SendActivation(hWnd, true, false);
  }
  return wasVisible ? TRUE : FALSE;
}

BOOL MoveWindow(HWND hWnd, int x, int y, int width, int height, BOOL repaint) {
  if (!core::IsLive(hWnd)) return FALSE;
  char args[64];
  // Four ints of at most 11 characters and three separators make 47, so the buffer cannot cut them
  // short.
  std::snprintf(args, sizeof args, "%d,%d %dx%d", x, y, width, height);
  Backend().Note("MoveWindow", args);
  const RECT before = hWnd->client;
  hWnd->client = core::ClientFromOuter(hWnd->style, hWnd->exStyle, x, y, width, height);
  Backend().Moved(*hWnd);
  const RECT& c = hWnd->client;
  // Only what differs is sent: shifting a window without resizing it gives WM_MOVE alone.
  if (c.right - c.left != before.right - before.left || c.bottom - c.top != before.bottom - before.top)
    core::Send(hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.right - c.left, c.bottom - c.top));
  if (core::IsLive(hWnd) && (c.left != before.left || c.top != before.top))
    core::Send(hWnd, WM_MOVE, 0, MAKELPARAM(c.left, c.top));
  if (repaint && core::IsLive(hWnd)) hWnd->needsPaint = true;
  return TRUE;
}

// The reverse of ClientFromOuter: 0,0 to 640,480 with a frame of 4, 27, 4, 4 becomes -4,-27 to
// 644,484, or 648x511 outside.
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL /*hasMenu*/, DWORD exStyle) {
  if (rect == nullptr) return FALSE;
  const RECT frame = Backend().Frame(style, exStyle);
  rect->left -= frame.left;
  rect->top -= frame.top;
  rect->right += frame.right;
  rect->bottom += frame.bottom;
  return TRUE;
}

BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL hasMenu) {
  return AdjustWindowRectEx(rect, style, hasMenu, 0);
}

BOOL GetClientRect(HWND hWnd, RECT* rect) {
  if (!core::IsLive(hWnd) || rect == nullptr) return FALSE;
  *rect = RECT{0, 0, hWnd->client.right - hWnd->client.left, hWnd->client.bottom - hWnd->client.top};
  return TRUE;
}

BOOL SetWindowText(HWND hWnd, LPCSTR text) {
  if (!core::IsLive(hWnd)) return FALSE;
  Backend().Note("SetWindowText", text ? text : "");
  hWnd->title = text ? text : "";
  Backend().TitleChanged(*hWnd);
  return TRUE;
}

LONG SetWindowLong(HWND hWnd, int index, LONG value) {
  if (!core::IsLive(hWnd) || (index != GWL_STYLE && index != GWL_EXSTYLE)) return 0;
  Backend().Note("SetWindowLong", std::to_string(index) + " " + core::Hex(static_cast<DWORD>(value)));
  DWORD& field = index == GWL_STYLE ? hWnd->style : hWnd->exStyle;
  const LONG old = static_cast<LONG>(field);
  field = static_cast<DWORD>(value);
  // The caller's value cannot show, hide or minimise the window: writing WS_POPUP alone to a
  // visible one stores WS_POPUP with WS_VISIBLE. The client rectangle is not recomputed here;
  // MoveWindow applies the new frame.
  if (index == GWL_STYLE) core::SyncStyleBits(hWnd);
  Backend().StyleChanged(*hWnd);
  return old;
}

HWND SetFocus(HWND hWnd) {
  core::CoreState& s = State();
  // Read before the change, and checked because it is the caller's answer.
  HWND previous = core::IsLive(s.focus) ? s.focus : nullptr;
  if (!core::IsLive(hWnd)) return nullptr;
  Backend().Note("SetFocus", "");
  s.focus = hWnd;
  Backend().Focused(*hWnd);
  return previous;
}

BOOL ValidateRect(HWND hWnd, const RECT* /*rect*/) {
  if (!core::IsLive(hWnd)) return FALSE;
  Backend().Note("ValidateRect", "");
  // The rectangle is ignored: one flag stands for the whole window.
  hWnd->needsPaint = false;
  return TRUE;
}

BOOL InvalidateRect(HWND hWnd, const RECT* /*rect*/, BOOL erase) {
  if (!core::IsLive(hWnd)) return FALSE;
  Backend().Note("InvalidateRect", std::string("erase=") + (erase ? "1" : "0"));
  // Several calls before a repaint merge into this one flag; erase is only logged.
  hWnd->needsPaint = true;
  return TRUE;
}

HDC GetDC(HWND hWnd) {
  if (hWnd == nullptr) {
    Backend().Note("GetDC", "screen");
    return &State().screenDC;
  }
  if (!core::IsLive(hWnd)) return nullptr;
  Backend().Note("GetDC", "window");
  // The context is part of the window, so repeated calls give the same handle and it ends with the
  // window. ReleaseDC therefore frees nothing.
  return &hWnd->dc;
}

int ReleaseDC(HWND /*hWnd*/, HDC hdc) {
  Backend().Note("ReleaseDC", "");
  return hdc != nullptr ? 1 : 0;
}

BOOL ScreenToClient(HWND hWnd, POINT* point) {
  if (!core::IsLive(hWnd) || point == nullptr) return FALSE;
  // The client rectangle is kept in screen coordinates: with its corner at 4,27, screen point
  // 10,30 becomes 6,3.
  point->x -= hWnd->client.left;
  point->y -= hWnd->client.top;
  return TRUE;
}

BOOL ClientToScreen(HWND hWnd, POINT* point) {
  if (!core::IsLive(hWnd) || point == nullptr) return FALSE;
  // Adds back what ScreenToClient takes off, so 6,3 is 10,30 again.
  point->x += hWnd->client.left;
  point->y += hWnd->client.top;
  return TRUE;
}
