// The thread's message queue, shared by both backends: posted messages in order, then the
// quit message, then paint requests; system input is turned into posted messages by the
// backend's Pump.

#include <algorithm>

#include "platform/common/core.h"
#include "platform/common/core_state.h"

namespace core {

// Program-lifetime objects with static storage (a window object of the program's own)
// use the layer until their destructors have run, so its state is never destroyed.
CoreState& State() {
  static CoreState* state = new CoreState;
  return *state;
}

void Post(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  State().queue.push_back(MSG{hWnd, message, wParam, lParam, core::MessageTime(), POINT{0, 0}});
}

std::vector<MSG> Pending() { return {State().queue.begin(), State().queue.end()}; }
bool QuitPosted() { return State().quit; }
int QuitCode() { return State().quitCode; }

void Reset() {
  CoreState& s = State();
  s.classes.clear();
  s.order.clear();
  s.windows.clear();
  s.queue.clear();
  s.quit = false;
  s.quitCode = 0;
  s.active = nullptr;
  s.appActive = false;
  s.focus = nullptr;
  s.keysDown = {};
  s.screenDC = PlatformDC{};
  ResetMenus();
  ResetPalettes();
  ClearResources();
}

namespace {

bool Matches(const MSG& m, HWND hWnd, UINT filterMin, UINT filterMax) {
  if (hWnd != nullptr && m.hwnd != hWnd) return false;
  if (filterMin == 0 && filterMax == 0) return true;
  return m.message >= filterMin && m.message <= filterMax;
}

// The key state moves with the key messages as the program takes them, so that a key
// read together with another one (Shift with F12) is seen as it was when that one came.
void NoteKey(const MSG& m) {
  if ((m.message == WM_KEYDOWN || m.message == WM_KEYUP) && m.wParam < State().keysDown.size()) {
    State().keysDown[m.wParam] = m.message == WM_KEYDOWN;
  }
}

bool Take(MSG* msg, HWND hWnd, UINT filterMin, UINT filterMax, bool remove) {
  CoreState& s = State();
  auto found = std::find_if(s.queue.begin(), s.queue.end(), [&](const MSG& m) {
    return Matches(m, hWnd, filterMin, filterMax);
  });
  if (found != s.queue.end()) {
    *msg = *found;
    if (remove) {
      s.queue.erase(found);
      NoteKey(*msg);
    }
    return true;
  }
  const MSG quit{nullptr, WM_QUIT, static_cast<WPARAM>(s.quitCode), 0, core::MessageTime(), {}};
  if (s.quit && Matches(quit, nullptr, filterMin, filterMax) && hWnd == nullptr) {
    *msg = quit;
    if (remove) s.quit = false;
    return true;
  }
  for (HWND w : s.order) {
    const MSG paint{w, WM_PAINT, 0, 0, core::MessageTime(), {}};
    if (w->needsPaint && w->visible && Matches(paint, hWnd, filterMin, filterMax)) {
      *msg = paint;
      return true;
    }
  }
  return false;
}

bool AnythingWaiting() {
  MSG ignored;
  return Take(&ignored, nullptr, 0, 0, false);
}

}  // namespace
}  // namespace core

BOOL PeekMessage(MSG* msg, HWND hWnd, UINT filterMin, UINT filterMax, UINT removeMessage) {
  if (msg == nullptr) return FALSE;
  core::Backend().Pump(false);
  return core::Take(msg, hWnd, filterMin, filterMax, (removeMessage & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL WaitMessage() {
  core::Backend().Pump(false);
  while (!core::AnythingWaiting()) {
    if (!core::Backend().Pump(true)) return core::AnythingWaiting() ? TRUE : FALSE;
  }
  return TRUE;
}

BOOL TranslateMessage(const MSG* msg) {
  if (msg == nullptr || msg->message != WM_KEYDOWN) return FALSE;
  WPARAM character = 0;
  switch (msg->wParam) {
    case VK_ESCAPE: character = 27; break;
    case VK_RETURN: character = 13; break;
    case VK_TAB: character = 9; break;
    case VK_BACK: character = 8; break;
    default: return FALSE;
  }
  // The character is the very next message, ahead of anything queued meanwhile.
  core::State().queue.push_front(MSG{msg->hwnd, WM_CHAR, character, msg->lParam, msg->time, msg->pt});
  return TRUE;
}

SHORT GetKeyState(int virtualKey) {
  const auto& down = core::State().keysDown;
  if (virtualKey < 0 || static_cast<size_t>(virtualKey) >= down.size()) return 0;
  return down[static_cast<size_t>(virtualKey)] ? static_cast<SHORT>(0x8000) : 0;
}

LRESULT DispatchMessage(const MSG* msg) {
  if (msg == nullptr) return 0;
  return core::Send(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

void PostQuitMessage(int exitCode) {
  core::Backend().Note("PostQuitMessage", std::to_string(exitCode));
  core::State().quit = true;
  core::State().quitCode = exitCode;
}

BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (hWnd != nullptr && !core::IsLive(hWnd)) return FALSE;
  core::Post(hWnd, message, wParam, lParam);
  return TRUE;
}

LRESULT DefWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM /*lParam*/) {
  switch (message) {
    case WM_CLOSE:
      DestroyWindow(hWnd);
      return 0;
    case WM_PAINT:
      ValidateRect(hWnd, nullptr);
      return 0;
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0) {
        case SC_MINIMIZE: ShowWindow(hWnd, SW_MINIMIZE); break;
        case SC_RESTORE: ShowWindow(hWnd, SW_RESTORE); break;
        case SC_CLOSE: core::Send(hWnd, WM_CLOSE, 0, 0); break;
        default: break;
      }
      return 0;
    default:
      return 0;
  }
}
