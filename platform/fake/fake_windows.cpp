// The fake backend's window system, its state and the control calls of fake_control.h
// that concern windows, input and the call log.

#include <cstdio>

#include "platform/common/core_state.h"
#include "platform/fake/fake_state.h"

namespace fake {
namespace {

// Connects the shared core to the scripted state: the core asks this class whether a class or
// window may be made, how wide a frame is and whether more input is coming. Windows and the
// message queue belong to the core, so the control calls below read them through core:: and post
// input there, while the call log and scripted answers live in State(). Reset() renews both sides
// between tests.
class FakeWindowSystem : public core::WindowSystem {
 public:
  void Note(const char* name, const std::string& args) override { fake::Note(name, args); }
  bool CanRegisterClass() override { return !State().registerFails; }
  bool CanCreateWindow() override { return !State().createFails; }
  bool ForeignHost(unsigned long /*id*/) override { return State().lendsForeignHost; }
  RECT Frame(DWORD style, DWORD /*exStyle*/) override {
    // Either style is enough, and WS_CAPTION includes the WS_BORDER bit, so a window with just a
    // thin border gets the full frame too.
    if (style & (WS_CAPTION | WS_THICKFRAME)) return State().frame;
    return RECT{0, 0, 0, 0};
  }
  // Nothing arrives from outside: the queue holds all there is.
  bool Pump(bool wait) override {
    // Without an idle hook, a wait returns false at once instead of blocking. With one, the hook
    // runs where a real program would sit idle, which is the place to post the next input.
    if (!wait || !State().idleHook) return false;
    State().idleHook();
    return true;
  }
};

SYSTEM_INFO DefaultSystemInfo() {
  SYSTEM_INFO info{};
  info.wProcessorArchitecture = PROCESSOR_ARCHITECTURE_INTEL;
  info.dwPageSize = 4096;
  info.dwNumberOfProcessors = 1;
  info.dwActiveProcessorMask = 1;
  info.dwProcessorType = 586;
  info.dwAllocationGranularity = 65536;
  info.wProcessorLevel = 6;
  info.wProcessorRevision = 0x0803;
  return info;
}

OSVERSIONINFO DefaultVersionInfo() {
  OSVERSIONINFO info{};
  info.dwOSVersionInfoSize = sizeof(OSVERSIONINFO);
  info.dwMajorVersion = 5;
  info.dwMinorVersion = 1;
  info.dwBuildNumber = 2600;
  info.dwPlatformId = VER_PLATFORM_WIN32_NT;
  std::snprintf(info.szCSDVersion, sizeof info.szCSDVersion, "%s", "Service Pack 2");
  return info;
}

// Adds the defaults that need more than an initialiser. Without the one format here, the default
// choice of format 1 would be out of range and ChoosePixelFormat would return 0.
std::unique_ptr<FakeState> Fresh() {
  auto state = std::make_unique<FakeState>();
  state->formats = {DefaultFormat()};
  state->systemInfo = DefaultSystemInfo();
  state->versionInfo = DefaultVersionInfo();
  return state;
}

}  // namespace

// Never destroyed, as the shared core's state: static objects of a test may use the fake
// in their destructors.
FakeState& State() {
  static FakeState* state = Fresh().release();
  return *state;
}

void Note(const char* name, const std::string& args) { State().calls.push_back(Call{name, args}); }

PIXELFORMATDESCRIPTOR DefaultFormat() {
  PIXELFORMATDESCRIPTOR pfd{};
  pfd.nSize = sizeof pfd;
  pfd.nVersion = 1;
  pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  pfd.iPixelType = PFD_TYPE_RGBA;
  pfd.cColorBits = 32;
  pfd.cRedBits = pfd.cGreenBits = pfd.cBlueBits = pfd.cAlphaBits = 8;
  // The shifts put blue in the lowest byte and alpha in the highest, so pure red with no alpha is
  // 0x00FF0000.
  pfd.cRedShift = 16;
  pfd.cGreenShift = 8;
  pfd.cBlueShift = 0;
  pfd.cAlphaShift = 24;
  pfd.cDepthBits = 16;
  pfd.iLayerType = PFD_MAIN_PLANE;
  return pfd;
}

void Reset() {
  core::Reset();
  // Comes after the core's reset, so anything the core notes while resetting goes away with the
  // old log. The contents are moved into the existing object, so references to State() itself stay
  // good, but contexts and recorded entries from before are destroyed.
  State() = std::move(*Fresh());
}

const std::vector<Call>& Calls() { return State().calls; }

std::vector<std::string> CallNames() {
  std::vector<std::string> names;
  for (const Call& c : State().calls) names.push_back(c.name);
  return names;
}

int CountCalls(const std::string& name) {
  int n = 0;
  for (const Call& c : State().calls) n += c.name == name ? 1 : 0;
  return n;
}

void ClearCalls() { State().calls.clear(); }

void SetRegisterClassFails(bool fails) { State().registerFails = fails; }
void SetCreateWindowFails(bool fails) { State().createFails = fails; }
void SetLendsForeignHost(bool lends) { State().lendsForeignHost = lends; }
void SetFrame(int left, int top, int right, int bottom) { State().frame = RECT{left, top, right, bottom}; }

// The last window in the core's list, or null when there is none.
HWND CurrentWindow() {
  const auto& windows = core::Windows();
  return windows.empty() ? nullptr : windows.back();
}

WindowState GetWindowState(HWND hWnd) {
  WindowState state;
  // Checked before the handle is read, so a destroyed window gives a default WindowState instead
  // of a read of freed memory.
  if (!core::IsLive(hWnd)) return state;
  const RECT frame = core::Backend().Frame(hWnd->style, hWnd->exStyle);
  state.className = hWnd->className;
  state.title = hWnd->title;
  state.style = hWnd->style;
  state.exStyle = hWnd->exStyle;
  state.client = hWnd->client;
  // Grows the client area by the frame: with the default frame, a client of 100,100 to 740,580
  // gives an outer rectangle of 92,69 to 748,588.
  state.outer = RECT{hWnd->client.left - frame.left, hWnd->client.top - frame.top,
                     hWnd->client.right + frame.right, hWnd->client.bottom + frame.bottom};
  state.visible = hWnd->visible;
  state.minimized = hWnd->minimized;
  state.active = core::ActiveWindow() == hWnd;
  state.focused = core::State().focus == hWnd;
  state.pixelFormat = hWnd->dc.pixelFormat;
  state.desktopFullscreen = hWnd->desktopFullscreen;
  return state;
}

int LiveWindows() { return static_cast<int>(core::Windows().size()); }

void PostInput(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // A null window means the current one at the moment of posting, not at delivery.
  core::Post(hWnd != nullptr ? hWnd : CurrentWindow(), message, wParam, lParam);
}

// The 1 is the repeat count in lParam. Only the key press is posted; a test that needs the
// character as well calls TypeChar.
void KeyDown(UINT virtualKey) { PostInput(nullptr, WM_KEYDOWN, virtualKey, 1); }
void TypeChar(UINT character) { PostInput(nullptr, WM_CHAR, character, 1); }
void LeftClick(int x, int y) { PostInput(nullptr, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y)); }
void RightClick(int x, int y) { PostInput(nullptr, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(x, y)); }
void CloseWindow() { PostInput(nullptr, WM_CLOSE, 0, 0); }
void Deactivate() { core::QueueActivation(CurrentWindow(), false, false); }
void Activate() {
  // Coming back to a minimised window restores it first, as the window manager does.
  core::SystemMinimized(CurrentWindow(), false);
  core::QueueActivation(CurrentWindow(), true, false);
}
std::vector<MSG> PendingMessages() { return core::Pending(); }
bool QuitPosted() { return core::QuitPosted(); }
int QuitCode() { return core::QuitCode(); }

}  // namespace fake

// The definition the core links against: with this file in the program, core::Backend() is the
// fake.
core::WindowSystem& core::Backend() {
  static auto* system = new fake::FakeWindowSystem;  // never destroyed, as the state
  return *system;
}
