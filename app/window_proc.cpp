// The window procedure: window management goes to the GLwindow, the shell handles the
// keyboard, the mouse buttons and the menu commands.

#include <cstdio>
#include <new>
#include <string>

#include "app/file_paths.h"
#include "app/menu_resource.h"
#include "app/program.h"
#include "app/screenshot.h"
#include "app/settings.h"
#include "app/shell.h"
#include "diag/error_record.h"
#include "diag/log.h"
#include "zoom/choices.h"

Settings settings;
HMENU popupMenu = nullptr;
POINT clickPoint{0, 0};

namespace {

// The whole menu resource of the current window; popupMenu is its first submenu.
HMENU loadedMenu = nullptr;

const char kHelpText[] =
    "keep the cursor over the area you want to move to \n\n"
    " right click to display menu \n\n"
    " press [up arrow] to speed up, [down arrow] to slow down \n"
    " press [p] to toggle pause \n"
    " press [Escape] to exit \n\n";

const char* RecordText() {
  const char* text = GLwindowErrors().Text();
  return text ? text : "";
}

// The engine clamps the speed; the settings keep what it made of the request.
void StepSpeed(int step) {
  zoomer.SetSpeed(zoomer.speed + static_cast<uint32_t>(step));
  settings.Speed = static_cast<int>(zoomer.speed);
}

// The "pause" mark shows whether frames are held: the pause toggle clears `active`, and
// bringing the window back to the front sets it again.
void MarkPause(HMENU menu) {
  if (menu) CheckMenuItem(menu, CMD_PAUSE, MF_BYCOMMAND | (glwindow.active ? MF_UNCHECKED : MF_CHECKED));
}

void TogglePause() {
  glwindow.SetActive(!glwindow.active);
  MarkPause(popupMenu);
}

void ApplyDisplay(int xRes, int fullScreen) {
  settings.XRes = xRes;
  settings.FullScreen = fullScreen;
  if (!SetDisplayMode(settings)) QuitAfterFailure();
  if (!CreateZoomer(settings)) QuitAfterFailure();
}

void ApplyDetail(int detail) {
  settings.Detail = detail;
  SetScreenDetail(false);
  if (!CreateZoomer(settings)) QuitAfterFailure();
}

void SetClock(int rate) {
  zoomer.SetClockRate(static_cast<float>(rate));
  zoomer.SetSync(SyncMode::CLOCK);
  settings.Rate = rate;
  settings.Sync = ValueOf(SyncMode::CLOCK);
}

void SetSync(SyncMode mode) {
  zoomer.SetSync(mode);
  settings.Sync = ValueOf(mode);
}

void SetSteer(SteerMode mode) {
  zoomer.SetSteer(mode);
  settings.Steer = ValueOf(mode);
}

void SetFilter(FilterMode mode) {
  zoomer.SetFilter(mode);
  settings.Filter = ValueOf(mode);
}

// The width saved as XRes: the window's client width; over the desktop fullscreen, the
// width of the window that F11 gives back; in a fullscreen mode the width asked for, which
// a display that does not offer it has replaced with the closest it has.
int SavedWidth() {
  if (!glwindow.desktopFullScreen && !glwindow.fullScreen) return glwindow.width;
  int width = 0, height = 0;
  WindowSizeFor(settings.XRes, &width, &height);
  return width;
}

// A failed save leaves the old file as it was; the user is told so, with the reason, in a
// box and in the log, since otherwise the settings would be lost at the end of the run.
void SaveSettings() {
  std::string reason;
  if (filePaths.config.empty()) return;  // a hack keeps no settings file
  if (WriteConfig(settings, SavedWidth(), filePaths.config.c_str(), &reason)) return;
  const std::string text = "WriteConfig() failure: " + reason;
  if (logFile) {
    std::fprintf(logFile, "%s \n", text.c_str());
    std::fflush(logFile);
  }
  MessageBox(glwindow.hWnd, text.c_str(), "zoomscape error", MB_OK);
}

// Whether the fullscreen item of that size is the one in force. Where the display set
// another size than the one asked for, that size is in force (and no item may have it).
bool FullScreenItemInForce(const Settings& s, int width, int height) {
  int askedWidth = 0, askedHeight = 0;
  WindowSizeFor(s.XRes, &askedWidth, &askedHeight);
  const bool replaced = glwindow.fullScreen && (glwindow.screen.width != static_cast<uint32_t>(askedWidth) ||
                                                glwindow.screen.height != static_cast<uint32_t>(askedHeight));
  if (!replaced) return s.XRes == width;
  return glwindow.screen.width == static_cast<uint32_t>(width) && glwindow.screen.height == static_cast<uint32_t>(height);
}

// Runs the command; false when it ended the run.
bool RunCommand(HWND hWnd, UINT command) {
  switch (command) {
    case CMD_SLOWER: StepSpeed(-1); break;
    case CMD_FASTER: StepSpeed(+1); break;
    case CMD_PAUSE: TogglePause(); break;
    case CMD_STEER_LINEAR: SetSteer(SteerMode::LINEAR); break;
    case CMD_STEER_CURVED: SetSteer(SteerMode::CURVED); break;
    case CMD_SYNC_NONE: SetSync(SyncMode::NONE); break;
    case CMD_SYNC_CHRONO: SetSync(SyncMode::CHRONO); break;
    case CMD_SYNC_VBLANK: SetSync(SyncMode::VBLANK); break;
    case CMD_CLOCK_40: SetClock(40); break;
    case CMD_CLOCK_60: SetClock(60); break;
    case CMD_CLOCK_80: SetClock(80); break;
    case CMD_CLOCK_100: SetClock(100); break;
    case CMD_CLOCK_120: SetClock(120); break;
    case CMD_WINDOWED_640: ApplyDisplay(640, 0); break;
    case CMD_WINDOWED_800: ApplyDisplay(800, 0); break;
    case CMD_WINDOWED_1024: ApplyDisplay(1024, 0); break;
    case CMD_FULLSCREEN_640: ApplyDisplay(640, 1); break;
    case CMD_FULLSCREEN_800: ApplyDisplay(800, 1); break;
    case CMD_FULLSCREEN_1024: ApplyDisplay(1024, 1); break;
    case CMD_MINIMIZE: ShowWindow(hWnd, SW_MINIMIZE); break;
    case CMD_DETAIL_LOW: ApplyDetail(ValueOf(DetailLevel::LOW)); break;
    case CMD_DETAIL_MEDIUM: ApplyDetail(ValueOf(DetailLevel::MEDIUM)); break;
    case CMD_DETAIL_HIGH: ApplyDetail(ValueOf(DetailLevel::HIGH)); break;
    case CMD_FILTER_NEAREST: SetFilter(FilterMode::NEAREST); break;
    case CMD_FILTER_LINEAR: SetFilter(FilterMode::LINEAR); break;
    case CMD_HELP: ShowHelp(); break;
    case CMD_SAVE: SaveSettings(); break;
    case CMD_QUIT: Quit(); return false;
    default: break;  // "..." and unknown numbers only bring the menu up to date
  }
  return true;
}

void Check(HMENU menu, UINT command, bool on) {
  CheckMenuItem(menu, command, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

void Enable(HMENU menu, UINT command, bool on) {
  EnableMenuItem(menu, command, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
}

// Packed client coordinates of a button message, as unsigned 16-bit numbers.
POINT PressPoint(LPARAM lParam) {
  return POINT{static_cast<LONG>(LOWORD(lParam)), static_cast<LONG>(HIWORD(lParam))};
}

void OnCreateMessage(HWND hWnd, WPARAM wParam, LPARAM lParam) {
  if (glwindow.OnCREATE(hWnd, wParam, lParam) == 0) {
    MessageBox(nullptr, RecordText(), "GLwindow", MB_OK);
    // The engine's build that follows finds no context and ends the run as failed.
    PostQuitMessage(0);
  }
  // Every window starts with a fresh, unmarked menu. The one loaded for the window
  // before is released here, so that mode switches do not pile up menus.
  if (loadedMenu && IsMenu(loadedMenu)) DestroyMenu(loadedMenu);
  loadedMenu = LoadMenu(GetModuleHandle(nullptr), kPopupMenuName);
  popupMenu = GetSubMenu(loadedMenu, 0);
}

// Bit 30 of a key message: the key was already down, so this press is its auto-repeat.
bool Repeated(LPARAM info) { return (info & (LPARAM{1} << 30)) != 0; }

void OnKeyDown(WPARAM key, LPARAM info) {
  if (key == VK_UP) StepSpeed(+1);
  else if (key == VK_DOWN) StepSpeed(-1);
  else if (key == VK_F11) ToggleDesktopFullScreen();
  else if ((key == VK_F12 || key == VK_SNAPSHOT) && !Repeated(info)) {
    // One shot a press: a key held down would fill the folder with the same picture.
    TakeScreenshot(GetKeyState(VK_SHIFT) < 0 ? ShotKind::Picture : ShotKind::Frame);
  }
}

void OnRightButton(HWND hWnd, LPARAM lParam) {
  clickPoint = PressPoint(lParam);
  if (settings.Menu == 0 || popupMenu == nullptr) return;
  // The arrow keys change the speed and an activation ends a pause without touching the
  // menu, so it is brought in line with what is in force as it opens.
  SyncMenu(popupMenu, settings);
  MarkPause(popupMenu);
  ClientToScreen(hWnd, &clickPoint);
  HoldOffScreenSaver(false);  // no frame runs while the menu is open
  TrackPopupMenu(popupMenu, TPM_RIGHTBUTTON, clickPoint.x, clickPoint.y, 0, hWnd, nullptr);
  // No frame ran while the menu was open.
  zoomer.BreakTiming();
}

void OnLeftButton(LPARAM lParam) {
  clickPoint = PressPoint(lParam);
  if (clickPoint.x == 0 && clickPoint.y == 0) settings.Menu = settings.Menu == 0 ? 1 : 0;
}

}  // namespace

void ShowHelp() {
  MessageBox(glwindow.hWnd, kHelpText, "Pix Zoomscape, the guide", MB_OK);
  zoomer.BreakTiming();  // no frame ran while the box was open
}

int OnChar(HWND, WPARAM wParam, LPARAM) {
  switch (wParam) {
    case 27:
      Quit();
      return 0;
    case 'p':
      TogglePause();
      break;
    case 's':
      // A single step relies on the OpenGL state the last frame left behind; only the
      // window may have changed since (a display command while paused).
      if (!glwindow.active) {
        LendWindowToZoomer();
        zoomer.Frame();
      }
      break;
    default:
      break;
  }
  return 1;
}

int OnCommand(HWND hWnd, WPARAM wParam, LPARAM) {
  if (!RunCommand(hWnd, LOWORD(wParam))) return 0;
  SyncMenu(popupMenu, settings);
  return 1;
}

int SyncMenu(HMENU menu, const Settings& s) {
  if (menu == nullptr) return 1;
  Enable(menu, CMD_SLOWER, s.Speed > 1);
  Enable(menu, CMD_FASTER, s.Speed < 4);
  Check(menu, CMD_STEER_LINEAR, s.Steer == ValueOf(SteerMode::LINEAR));
  Check(menu, CMD_STEER_CURVED, s.Steer == ValueOf(SteerMode::CURVED));
  Check(menu, CMD_SYNC_NONE, s.Sync == ValueOf(SyncMode::NONE));
  Check(menu, CMD_SYNC_CHRONO, s.Sync == ValueOf(SyncMode::CHRONO));
  Check(menu, CMD_SYNC_VBLANK, s.Sync == ValueOf(SyncMode::VBLANK));
  for (UINT i = 0; i < kClockRateTable.size(); ++i) {
    const bool clock = s.Sync == ValueOf(SyncMode::CLOCK);
    Check(menu, CMD_CLOCK_40 + i, clock && s.Rate == kClockRates[i].value);
  }
  for (UINT i = 0; i < kWindowSizeTable.size(); ++i) {
    const Choice& size = kWindowSizes[i];
    Check(menu, CMD_WINDOWED_640 + 2 * i, s.FullScreen == 0 && s.XRes == size.value);
    Check(menu, CMD_FULLSCREEN_640 + 2 * i,
          s.FullScreen != 0 && FullScreenItemInForce(s, size.width, size.height));
  }
  for (UINT i = 0; i < kDetailTable.size(); ++i) {
    Check(menu, CMD_DETAIL_LOW + 2 * i, s.Detail == kDetailChoices[i].value);
  }
  Check(menu, CMD_FILTER_NEAREST, s.Filter == ValueOf(FilterMode::NEAREST));
  Check(menu, CMD_FILTER_LINEAR, s.Filter == ValueOf(FilterMode::LINEAR));
  return 1;
}

LRESULT CALLBACK WndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: OnCreateMessage(hWnd, wParam, lParam); return 0;
    case WM_DESTROY: glwindow.OnDESTROY(hWnd, wParam, lParam); return 0;
    case WM_MOVE: glwindow.OnMOVE(hWnd, wParam, lParam); return 0;
    case WM_SIZE: glwindow.OnSIZE(hWnd, wParam, lParam); return 0;
    case WM_ACTIVATE: glwindow.OnACTIVATE(hWnd, wParam, lParam); return 0;
    case WM_ACTIVATEAPP: glwindow.OnACTIVATEAPP(hWnd, wParam, lParam); return 0;
    case WM_PAINT: ValidateRect(hWnd, nullptr); return 0;  // frames draw the window
    case WM_CLOSE: Quit(); return 0;
    case WM_KEYDOWN: OnKeyDown(wParam, lParam); return 0;
    case WM_CHAR: OnChar(hWnd, wParam, lParam); return 0;
    case WM_COMMAND:
      OnCommand(hWnd, wParam, lParam);
      SetCursorPos(clickPoint.x, clickPoint.y);
      return 0;
    case WM_SYSCOMMAND: {
      // Neither the screen saver nor the monitor power-down starts through this window.
      const WPARAM command = wParam & 0xFFF0;
      if (command == SC_SCREENSAVE || command == SC_MONITORPOWER) return 0;
      return DefWindowProc(hWnd, message, wParam, lParam);
    }
    case WM_LBUTTONDOWN: OnLeftButton(lParam); return 0;
    case WM_RBUTTONDOWN: OnRightButton(hWnd, lParam); return 0;
    case WM_QUERYNEWPALETTE: return glwindow.OnQUERYNEWPALETTE(hWnd, wParam, lParam);
    case WM_PALETTECHANGED: glwindow.OnPALETTECHANGED(hWnd, wParam, lParam); return 0;
    default: return DefWindowProc(hWnd, message, wParam, lParam);
  }
}

void ToggleDesktopFullScreen() {
  if (glwindow.desktopFullScreen) {
    int width = 0, height = 0;
    WindowSizeFor(settings.XRes, &width, &height);
    glwindow.Windowed(width, height);
  } else if (glwindow.fullScreen) {
    // Out of a fullscreen mode F11 goes back to the window, as the menu's windowed entry.
    ApplyDisplay(settings.XRes, 0);
  } else if (glwindow.hWnd != nullptr) {
    // The window, its OpenGL context and the picture stay: only the size changes.
    glwindow.DesktopFullScreen();
  }
}

void ResetShellForTests() {
  if (loadedMenu && IsMenu(loadedMenu)) DestroyMenu(loadedMenu);
  loadedMenu = nullptr;
  popupMenu = nullptr;
  zoomer.~Zoomer();
  new (&zoomer) Zoomer();
  glwindow.~GLwindow();
  new (&glwindow) GLwindow();
  ResetRunState();
}
