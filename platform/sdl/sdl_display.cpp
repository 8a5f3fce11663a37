// Display modes from SDL. The display changes mode only under a fullscreen window, so a
// changed mode is kept here and applied to every popup window; the desktop mode comes
// back when no window wants another.

#include <cstdlib>
#include <limits>
#include <optional>
#include <vector>

#include "platform/common/core_state.h"
#include "platform/sdl/sdl_state.h"

namespace {

using sdl_platform::State;

void Fill(const SDL_DisplayMode& mode, DEVMODE* dm) {
  *dm = DEVMODE{};
  dm->dmSize = sizeof(DEVMODE);
  dm->dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
  dm->dmPelsWidth = static_cast<DWORD>(mode.w);
  dm->dmPelsHeight = static_cast<DWORD>(mode.h);
  dm->dmBitsPerPel = SDL_BITSPERPIXEL(mode.format);
  dm->dmDisplayFrequency = static_cast<DWORD>(mode.refresh_rate);
}

// The modes the display offers. A driver that lists none with a size (the offscreen one
// lists a single 0 x 0 mode) offers its desktop mode only.
std::vector<SDL_DisplayMode> Modes() {
  std::vector<SDL_DisplayMode> modes;
  const int count = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode mode;
    if (SDL_GetDisplayMode(0, i, &mode) == 0 && mode.w > 0 && mode.h > 0) modes.push_back(mode);
  }
  SDL_DisplayMode desktop;
  if (modes.empty() && SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0)
    modes.push_back(desktop);
  return modes;
}

// The offered mode nearest to the request: size first, then depth, then refresh rate.
std::optional<SDL_DisplayMode> Closest(const DEVMODE& want, const SDL_DisplayMode& current) {
  const long width = (want.dmFields & DM_PELSWIDTH) ? static_cast<long>(want.dmPelsWidth) : current.w;
  const long height = (want.dmFields & DM_PELSHEIGHT) ? static_cast<long>(want.dmPelsHeight) : current.h;
  std::optional<SDL_DisplayMode> best;
  long bestScore = std::numeric_limits<long>::max();
  for (const SDL_DisplayMode& mode : Modes()) {
    long score = (std::labs(mode.w - width) + std::labs(mode.h - height)) * 1000;
    if (want.dmFields & DM_BITSPERPEL)
      score += std::labs(static_cast<long>(SDL_BITSPERPIXEL(mode.format)) - static_cast<long>(want.dmBitsPerPel)) * 10;
    if ((want.dmFields & DM_DISPLAYFREQUENCY) && want.dmDisplayFrequency > 1)
      score += std::labs(mode.refresh_rate - static_cast<long>(want.dmDisplayFrequency)) > 0 ? 5 : 0;
    if (score < bestScore) {
      bestScore = score;
      best = mode;
    }
  }
  return best;
}

// Whether the display lists the size asked for (any depth and rate).
bool Offered(const DEVMODE& want) {
  if (!(want.dmFields & DM_PELSWIDTH) || !(want.dmFields & DM_PELSHEIGHT)) return true;
  for (const SDL_DisplayMode& mode : Modes())
    if (static_cast<DWORD>(mode.w) == want.dmPelsWidth && static_cast<DWORD>(mode.h) == want.dmPelsHeight) return true;
  return false;
}

void ApplyToWindows() {
  for (HWND w : core::Windows()) sdl_platform::ApplyFullscreen(w);
}

}  // namespace

BOOL EnumDisplaySettings(LPCSTR /*deviceName*/, DWORD modeNum, DEVMODE* mode) {
  if (mode == nullptr || !sdl_platform::VideoReady()) return FALSE;
  SDL_DisplayMode found;
  int result = -1;
  if (modeNum == ENUM_CURRENT_SETTINGS) {
    // The mode in force: a changed one for fullscreen windows, otherwise the desktop's.
    if (State().fullscreenMode) {
      found = *State().fullscreenMode;
      result = 0;
    } else {
      result = SDL_GetCurrentDisplayMode(0, &found);
    }
  } else if (modeNum == ENUM_REGISTRY_SETTINGS) {
    result = SDL_GetDesktopDisplayMode(0, &found);
  } else {
    const std::vector<SDL_DisplayMode> modes = Modes();
    if (modeNum < modes.size()) {
      found = modes[modeNum];
      result = 0;
    }
  }
  if (result != 0) return FALSE;
  Fill(found, mode);
  return TRUE;
}

LONG ChangeDisplaySettings(DEVMODE* mode, DWORD flags) {
  if (mode == nullptr) {
    State().fullscreenMode.reset();
    ApplyToWindows();
    return DISP_CHANGE_SUCCESSFUL;
  }
  if (flags & ~(CDS_FULLSCREEN | CDS_TEST | CDS_UPDATEREGISTRY)) return DISP_CHANGE_BADFLAGS;
  if (!sdl_platform::VideoReady()) return DISP_CHANGE_FAILED;
  // A size not listed may have been added to the display since SDL read its modes. A
  // fullscreen switch asks with no window open (the old one goes first), which is when
  // the list can be read again.
  if (!Offered(*mode) && !(flags & CDS_TEST)) sdl_platform::RestartVideo();
  SDL_DisplayMode current;
  if (SDL_GetDesktopDisplayMode(0, &current) != 0) return DISP_CHANGE_FAILED;
  std::optional<SDL_DisplayMode> closest = Closest(*mode, current);
  if (!closest) return DISP_CHANGE_BADMODE;
  if (flags & CDS_TEST) return DISP_CHANGE_SUCCESSFUL;
  State().fullscreenMode = *closest;
  ApplyToWindows();
  return DISP_CHANGE_SUCCESSFUL;
}

int GetDeviceCaps(HDC hdc, int index) {
  if (hdc == nullptr || !sdl_platform::VideoReady()) return 0;
  SDL_DisplayMode mode;
  if (SDL_GetCurrentDisplayMode(0, &mode) != 0) return 0;
  switch (index) {
    case HORZRES: return mode.w;
    case VERTRES: return mode.h;
    case BITSPIXEL: return static_cast<int>(SDL_BITSPERPIXEL(mode.format));
    case PLANES: return 1;
    case VREFRESH: return mode.refresh_rate;
    default: return 0;
  }
}
