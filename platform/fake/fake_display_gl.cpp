// The fake backend's display modes, the display kept on, pixel formats and contexts.
// Contexts are handles only; the swap interval is scripted.

#include <algorithm>
#include <cstdio>

#include "platform/common/core_state.h"
#include "platform/desktop.h"
#include "platform/fake/fake_state.h"

namespace fake {

// Answers the display-mode, pixel-format and WGL calls from the record behind State(), which the
// Set functions script and the getters read back. A context comes about in a fixed order:
// SetPixelFormat on a DC, wglCreateContext, then wglMakeCurrent, each checking what the step
// before left behind. Contexts are owned by State().contexts, and a handle counts only while it is
// found there. Mode changes touch only the current mode; the desktop mode stays as the place to
// return to, so scripting a desktop sets both.
void SetDesktopMode(const Mode& mode) {
  State().desktop = mode;
  State().current = mode;
}
void SetDisplayModes(const std::vector<Mode>& modes) { State().modes = modes; }
void SetChangeDisplayResult(LONG result) { State().changeResult = result; }
Mode CurrentMode() { return State().current; }
void SetModeSetInstead(const Mode& mode) { State().setInstead = mode; }
bool DisplayRequired() { return State().displayRequired; }
void SetDisplayRequiredHook(std::function<void(bool)> hook) { State().displayRequiredHook = std::move(hook); }

void SetPixelFormats(const std::vector<PIXELFORMATDESCRIPTOR>& formats) { State().formats = formats; }
void SetChosenPixelFormat(int number) { State().chosenFormat = number; }
PIXELFORMATDESCRIPTOR LastPixelFormatRequest() { return State().lastRequest; }
void SetSetPixelFormatFails(bool fails) { State().setPixelFormatFails = fails; }
void SetCreateContextFails(bool fails) { State().createContextFails = fails; }
void SetMakeCurrentFails(bool fails) { State().makeCurrentFails = fails; }
void SetSwapIntervalSettable(bool settable) { State().swapIntervalSettable = settable; }
void SetProcAddressFound(const std::string& name, bool found) { State().procFound[name] = found; }
int SwapInterval() { return State().swapInterval; }
HGLRC CurrentContext() { return State().currentContext; }
int LiveContexts() { return static_cast<int>(State().contexts.size()); }

// Hands out a copy, so later palette changes do not show in it; a null DC or one without a palette
// gives an empty list.
std::vector<PALETTEENTRY> SelectedPalette(HDC hdc) {
  if (hdc == nullptr || hdc->palette == nullptr) return {};
  return hdc->palette->entries;
}

int LivePalettes() { return core::LivePalettes(); }

}  // namespace fake

using fake::State;

namespace {

// Clears the struct first so nothing of the caller's old contents survives. All four field bits
// are set, so the result can go straight back to ChangeDisplaySettings, which takes over only the
// fields flagged there.
void Fill(const fake::Mode& mode, DEVMODE* dm) {
  *dm = DEVMODE{};
  dm->dmSize = sizeof(DEVMODE);
  dm->dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
  dm->dmPelsWidth = mode.width;
  dm->dmPelsHeight = mode.height;
  dm->dmBitsPerPel = mode.bits;
  dm->dmDisplayFrequency = mode.frequency;
}

// Guards the functions below that read or write through the DC. A DC without a window passes; one
// with a window passes only while that window is live. The DC itself is read here, so its memory
// must still exist.
bool KnownDC(HDC hdc) {
  if (hdc == nullptr) return false;
  return hdc->window == nullptr || core::IsLive(hdc->window);
}

BOOL WINAPI FakeSwapInterval(int interval) {
  fake::Note("SwapInterval", std::to_string(interval));
  State().swapInterval = interval;
  return TRUE;
}

// The record starts at -1, so a program that never set an interval reads 0 here while
// fake::SwapInterval() still returns -1. That lets a test tell "never set" from "set to 0".
int WINAPI FakeGetSwapInterval() { return std::max(State().swapInterval, 0); }

}  // namespace

BOOL EnumDisplaySettings(LPCSTR /*deviceName*/, DWORD modeNum, DEVMODE* mode) {
  if (mode == nullptr) return FALSE;
  if (modeNum == ENUM_CURRENT_SETTINGS) {
    Fill(State().current, mode);
  } else if (modeNum == ENUM_REGISTRY_SETTINGS) {
    Fill(State().desktop, mode);
  } else if (modeNum < State().modes.size()) {
    Fill(State().modes[modeNum], mode);
  } else {
    // An index past the last mode ends the caller's enumeration: with the three default modes, 0
    // to 2 succeed and 3 arrives here.
    return FALSE;
  }
  return TRUE;
}

LONG ChangeDisplaySettings(DEVMODE* mode, DWORD flags) {
  // A null mode means back to the desktop. It ignores the scripted result, so a restore succeeds
  // even while SetChangeDisplayResult makes other changes fail.
  if (mode == nullptr) {
    fake::Note("ChangeDisplaySettings", "null flags=" + core::Hex(flags));
    State().current = State().desktop;
    return DISP_CHANGE_SUCCESSFUL;
  }
  char args[96];
  std::snprintf(args, sizeof args, "%ux%ux%u fields=%s flags=%s", static_cast<unsigned>(mode->dmPelsWidth),
                static_cast<unsigned>(mode->dmPelsHeight), static_cast<unsigned>(mode->dmBitsPerPel),
                core::Hex(mode->dmFields).c_str(), core::Hex(flags).c_str());
  fake::Note("ChangeDisplaySettings", args);
  // The scripted failure comes before the CDS_TEST check, so a mere test of a mode sees it too.
  // Neither return changes the current mode.
  if (State().changeResult != DISP_CHANGE_SUCCESSFUL) return State().changeResult;
  if (flags & CDS_TEST) return DISP_CHANGE_SUCCESSFUL;
  // A reference, so the lines below write into the state itself. Only flagged fields change: from
  // 1024x768x16 at 75 Hz, a request flagging just width and height with 800x600 leaves 800x600x16
  // at 75 Hz. The mode list is not consulted.
  fake::Mode& now = State().current;
  if (mode->dmFields & DM_PELSWIDTH) now.width = mode->dmPelsWidth;
  if (mode->dmFields & DM_PELSHEIGHT) now.height = mode->dmPelsHeight;
  if (mode->dmFields & DM_BITSPERPEL) now.bits = mode->dmBitsPerPel;
  if (mode->dmFields & DM_DISPLAYFREQUENCY) now.frequency = mode->dmDisplayFrequency;
  // Replaces all four values at once, whatever was requested, and still reports success: the
  // caller learns of the different mode only by asking for the current one.
  if (State().setInstead.width != 0) now = State().setInstead;
  return DISP_CHANGE_SUCCESSFUL;
}

BOOL KeepDisplayOn(BOOL on) {
  fake::Note("KeepDisplayOn", on ? "1" : "0");
  // Stored before the hook runs, so a hook that calls DisplayRequired() sees the new value.
  State().displayRequired = on != FALSE;
  if (State().displayRequiredHook) State().displayRequiredHook(State().displayRequired);
  return TRUE;
}

// Any non-null DC describes the current mode, so the answers change after ChangeDisplaySettings.
// One plane means BITSPIXEL alone is the full colour depth.
int GetDeviceCaps(HDC hdc, int index) {
  if (hdc == nullptr) return 0;
  const fake::Mode& mode = State().current;
  switch (index) {
    case HORZRES: return static_cast<int>(mode.width);
    case VERTRES: return static_cast<int>(mode.height);
    case BITSPIXEL: return static_cast<int>(mode.bits);
    case PLANES: return 1;
    case VREFRESH: return static_cast<int>(mode.frequency);
    default: return 0;
  }
}

int ChoosePixelFormat(HDC hdc, const PIXELFORMATDESCRIPTOR* request) {
  if (request == nullptr) return 0;
  // Kept and logged before the DC is checked, so a test can inspect the request even when the call
  // returns 0.
  State().lastRequest = *request;
  char args[64];
  std::snprintf(args, sizeof args, "flags=%s color=%d depth=%d", core::Hex(request->dwFlags).c_str(),
                request->cColorBits, request->cDepthBits);
  fake::Note("ChoosePixelFormat", args);
  if (!KnownDC(hdc)) return 0;
  const int chosen = State().chosenFormat;
  // Format numbers start at 1 and 0 means failure. With the single default format, a scripted
  // choice of 1 is returned as it is, while 2 turns into 0.
  return chosen >= 1 && chosen <= static_cast<int>(State().formats.size()) ? chosen : 0;
}

int DescribePixelFormat(HDC hdc, int formatNumber, UINT bytes, PIXELFORMATDESCRIPTOR* pfd) {
  const int count = static_cast<int>(State().formats.size());
  if (!KnownDC(hdc) || formatNumber < 1 || formatNumber > count) return 0;
  // A null or too small buffer is left alone but the count still comes back, which is how callers
  // ask how many formats exist. They must pass a valid number even then, such as 1.
  if (pfd != nullptr && bytes >= sizeof(PIXELFORMATDESCRIPTOR)) *pfd = State().formats[formatNumber - 1];
  return count;
}

BOOL SetPixelFormat(HDC hdc, int formatNumber, const PIXELFORMATDESCRIPTOR* /*request*/) {
  fake::Note("SetPixelFormat", std::to_string(formatNumber));
  if (!KnownDC(hdc) || State().setPixelFormatFails) return FALSE;
  if (formatNumber < 1 || formatNumber > static_cast<int>(State().formats.size())) return FALSE;
  // A DC's format can be set only once, as in Win32: after format 1, setting 1 again succeeds and
  // setting 2 fails.
  if (hdc->pixelFormat != 0 && hdc->pixelFormat != formatNumber) return FALSE;
  hdc->pixelFormat = formatNumber;
  return TRUE;
}

int GetPixelFormat(HDC hdc) { return KnownDC(hdc) ? hdc->pixelFormat : 0; }

BOOL SwapBuffers(HDC hdc) {
  fake::Note("SwapBuffers", "");
  return KnownDC(hdc) && hdc->pixelFormat != 0 ? TRUE : FALSE;
}

HGLRC wglCreateContext(HDC hdc) {
  fake::Note("wglCreateContext", "");
  if (!KnownDC(hdc) || hdc->pixelFormat == 0 || State().createContextFails) return nullptr;
  // The vector holds pointers, so its growth moves no context and handles given out earlier stay
  // valid.
  State().contexts.push_back(std::make_unique<PlatformGLContext>(PlatformGLContext{hdc}));
  return State().contexts.back().get();
}

// Compares addresses without reading through the handle, so it can be asked about a context
// already deleted. Null matches nothing.
static bool KnownContext(HGLRC hglrc) {
  for (const auto& owned : State().contexts)
    if (owned.get() == hglrc) return true;
  return false;
}

BOOL wglMakeCurrent(HDC hdc, HGLRC hglrc) {
  fake::Note("wglMakeCurrent", hglrc ? "ctx" : "null");
  // Releasing the current context needs no valid DC and succeeds even while SetMakeCurrentFails is
  // on.
  if (hglrc == nullptr) {
    State().currentContext = nullptr;
    return TRUE;
  }
  if (State().makeCurrentFails || !KnownDC(hdc) || !KnownContext(hglrc)) return FALSE;
  State().currentContext = hglrc;
  return TRUE;
}

BOOL wglDeleteContext(HGLRC hglrc) {
  fake::Note("wglDeleteContext", "");
  if (!KnownContext(hglrc)) return FALSE;
  // The erase below destroys the context, so the current one must not go on pointing at it.
  if (State().currentContext == hglrc) State().currentContext = nullptr;
  std::erase_if(State().contexts, [hglrc](const auto& owned) { return owned.get() == hglrc; });
  return TRUE;
}

HGLRC wglGetCurrentContext() { return State().currentContext; }

BOOL wglShareLists(HGLRC share, HGLRC target) {
  fake::Note("wglShareLists", "");
  // Checks the two handles only; no sharing is recorded.
  return share != target && KnownContext(share) && KnownContext(target) ? TRUE : FALSE;
}

PROC wglGetProcAddress(LPCSTR name) {
  if (name == nullptr) return nullptr;
  const std::string key = name;
  // A name that was never scripted counts as present; only an explicit false hides it. Indexing
  // with [] instead would insert false and hide the function on the first query. Scripting true
  // for a name not listed below still gives null.
  auto found = State().procFound.find(key);
  if (found != State().procFound.end() && !found->second) return nullptr;
  if (key == "wglSwapIntervalEXT") return reinterpret_cast<PROC>(&FakeSwapInterval);
  if (key == "wglGetSwapIntervalEXT") return reinterpret_cast<PROC>(&FakeGetSwapInterval);
  return nullptr;
}

BOOL CanSetSwapInterval() { return State().swapIntervalSettable ? TRUE : FALSE; }
