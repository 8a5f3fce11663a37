#include "app/menu_table.h"

#include <cstdio>
#include <string>

#include "app/file_paths.h"
#include "app/program.h"
#include "app/screen_notices.h"
#include "app/shell.h"
#include "diag/log.h"
#include "osd/notices.h"
#include "zoom/choices.h"

namespace {

void ApplyDetail(HWND, int32_t detail) {
  shell.settings.Detail = detail;
  SetScreenDetail(false);
  if (!CreateZoomer(shell.settings)) QuitAfterFailure();
}

void SetClock(HWND, int32_t rate) {
  zoomer.SetClockRate(static_cast<float>(rate));
  zoomer.SetSync(SyncMode::CLOCK);
  shell.settings.Rate = rate;
  shell.settings.Sync = ValueOf(SyncMode::CLOCK);
}

void SetSync(HWND, int32_t mode) {
  zoomer.SetSync(static_cast<SyncMode>(mode));
  shell.settings.Sync = mode;
}

void SetSteer(HWND, int32_t mode) {
  zoomer.SetSteer(static_cast<SteerMode>(mode));
  shell.settings.Steer = mode;
}

void SetFilter(HWND, int32_t mode) {
  zoomer.SetFilter(static_cast<FilterMode>(mode));
  shell.settings.Filter = mode;
}

// The width saved as XRes: the window's client width; over the desktop fullscreen, the
// width of the window that F11 gives back; in a fullscreen mode the width asked for, which
// a display that does not offer it has replaced with the closest it has.
int SavedWidth() {
  if (glwindow.desktopFullScreen) return glwindow.windowedWidth;
  if (!glwindow.fullScreen) return glwindow.width;
  int width = 0, height = 0;
  WindowSizeFor(shell.settings.XRes, &width, &height);
  return width;
}

// A failed save leaves the old file as it was; the user is told so, with the reason, in a
// box and in the log, since otherwise the settings would be lost at the end of the run.
void SaveSettings(HWND, int32_t) {
  std::string reason;
  if (shell.filePaths.config.empty()) return;  // a hack keeps no settings file
  if (WriteConfig(shell.settings, SavedWidth(), shell.filePaths.config.c_str(), &reason)) {
    Notify(SettingsNotice(true, shell.filePaths.config));
    return;
  }
  Notify(SettingsNotice(false, reason));
  const std::string text = "WriteConfig() failure: " + reason;
  if (logFile) {
    std::fprintf(logFile, "%s \n", text.c_str());
    std::fflush(logFile);
  }
  MessageBox(glwindow.hWnd, text.c_str(), "zoomscape error", MB_OK);
}

// Whether the fullscreen item of that size is the one in force. Where the display set
// another size than the one asked for, that size is in force (and no item may have it).
bool FullScreenItemInForce(const Settings& s, int32_t xRes) {
  int width = 0, height = 0, askedWidth = 0, askedHeight = 0;
  WindowSizeFor(xRes, &width, &height);
  WindowSizeFor(s.XRes, &askedWidth, &askedHeight);
  const auto screenIs = [](int w, int h) {
    return glwindow.screen.width == static_cast<uint32_t>(w) &&
           glwindow.screen.height == static_cast<uint32_t>(h);
  };
  const bool replaced = glwindow.fullScreen && !screenIs(askedWidth, askedHeight);
  if (!replaced) return s.XRes == xRes;
  return screenIs(width, height);
}

void Step(HWND, int32_t step) { StepSpeed(step); }
void Pause(HWND, int32_t) { TogglePause(); }
void Windowed(HWND, int32_t xRes) { ApplyDisplay(xRes, 0); }
void FullScreen(HWND, int32_t xRes) { ApplyDisplay(xRes, 1); }
void Minimize(HWND hWnd, int32_t) { ShowWindow(hWnd, SW_MINIMIZE); }
void Help(HWND, int32_t) { ShowHelp(); }
void QuitCommand(HWND, int32_t) { Quit(); }

bool Slowest(const Settings& s, int32_t) { return s.Speed <= 1; }
bool Fastest(const Settings& s, int32_t) { return s.Speed >= 4; }
bool SteerIs(const Settings& s, int32_t v) { return s.Steer == v; }
bool SyncIs(const Settings& s, int32_t v) { return s.Sync == v; }
bool ClockAt(const Settings& s, int32_t rate) {
  return s.Sync == ValueOf(SyncMode::CLOCK) && s.Rate == rate;
}
bool WindowedAt(const Settings& s, int32_t xRes) { return s.FullScreen == 0 && s.XRes == xRes; }
bool FullScreenAt(const Settings& s, int32_t xRes) {
  return s.FullScreen != 0 && FullScreenItemInForce(s, xRes);
}
bool DetailIs(const Settings& s, int32_t v) { return s.Detail == v; }
bool FilterIs(const Settings& s, int32_t v) { return s.Filter == v; }

MenuEntry Popup(int depth, const char* text) {
  return {depth, CMD_NONE, text, true, nullptr, 0, nullptr, nullptr};
}
MenuEntry Separator(int depth) {
  return {depth, CMD_NONE, nullptr, false, nullptr, 0, nullptr, nullptr};
}
MenuEntry Item(int depth, UINT command, const char* text, void (*run)(HWND, int32_t),
               int32_t value = 0, bool (*checked)(const Settings&, int32_t) = nullptr,
               bool (*greyed)(const Settings&, int32_t) = nullptr) {
  return {depth, command, text, false, run, value, checked, greyed};
}
// An item of a choice table: its text and value from the table's entry.
MenuEntry Item(int depth, UINT command, const Choice& choice, void (*run)(HWND, int32_t),
               bool (*checked)(const Settings&, int32_t)) {
  return Item(depth, command, choice.menu, run, choice.value, checked);
}

}  // namespace

// The texts are the program's menu as users know it, blanks and spelling included. The
// "pause" mark is the pause toggle's alone; "..." has no action.
const std::vector<MenuEntry>& MenuEntries() {
  static const std::vector<MenuEntry> entries = {
      Popup(0, ""),
      Popup(1, "zoomscape"),
      Popup(2, "move"),
      Item(3, CMD_SLOWER, "slower", Step, -1, nullptr, Slowest),
      Item(3, CMD_FASTER, "faster", Step, +1, nullptr, Fastest),
      Item(3, CMD_PAUSE, "pause", Pause),
      Popup(2, "steer"),
      Item(3, CMD_STEER_LINEAR, kSteerChoices[0], SetSteer, SteerIs),
      Item(3, CMD_STEER_CURVED, kSteerChoices[1], SetSteer, SteerIs),
      Popup(2, "sync"),
      Item(3, CMD_SYNC_NONE, kSyncChoices[0], SetSync, SyncIs),
      Popup(3, kSyncChoices[1].menu),
      Item(4, CMD_CLOCK_40, kClockRates[0], SetClock, ClockAt),
      Item(4, CMD_CLOCK_60, kClockRates[1], SetClock, ClockAt),
      Item(4, CMD_CLOCK_80, kClockRates[2], SetClock, ClockAt),
      Item(4, CMD_CLOCK_100, kClockRates[3], SetClock, ClockAt),
      Item(4, CMD_CLOCK_120, kClockRates[4], SetClock, ClockAt),
      Item(3, CMD_SYNC_CHRONO, kSyncChoices[2], SetSync, SyncIs),
      Item(3, CMD_SYNC_VBLANK, kSyncChoices[3], SetSync, SyncIs),
      Popup(2, "display"),
      Popup(3, "windowed"),
      Item(4, CMD_WINDOWED_640, kWindowSizes[0], Windowed, WindowedAt),
      Item(4, CMD_WINDOWED_800, kWindowSizes[1], Windowed, WindowedAt),
      Item(4, CMD_WINDOWED_1024, kWindowSizes[2], Windowed, WindowedAt),
      Popup(3, "fullscreen"),
      Item(4, CMD_FULLSCREEN_640, kWindowSizes[0], FullScreen, FullScreenAt),
      Item(4, CMD_FULLSCREEN_800, kWindowSizes[1], FullScreen, FullScreenAt),
      Item(4, CMD_FULLSCREEN_1024, kWindowSizes[2], FullScreen, FullScreenAt),
      Item(4, CMD_NONE, "...", nullptr),
      Popup(3, "detail"),
      Item(4, CMD_DETAIL_LOW, kDetailChoices[0], ApplyDetail, DetailIs),
      Item(4, CMD_DETAIL_MEDIUM, kDetailChoices[1], ApplyDetail, DetailIs),
      Item(4, CMD_DETAIL_HIGH, kDetailChoices[2], ApplyDetail, DetailIs),
      Popup(3, "filter"),
      Item(4, CMD_FILTER_NEAREST, kFilterChoices[0], SetFilter, FilterIs),
      Item(4, CMD_FILTER_LINEAR, kFilterChoices[1], SetFilter, FilterIs),
      Separator(3),
      Item(3, CMD_MINIMIZE, "mimimize", Minimize),
      Separator(2),
      Item(2, CMD_SAVE, "save settings", SaveSettings),
      Item(2, CMD_HELP, "help...", Help),
      Item(2, CMD_QUIT, "quit", QuitCommand),
  };
  return entries;
}

// The engine clamps the speed; the settings keep what it made of the request.
void StepSpeed(int step) {
  zoomer.SetSpeed(zoomer.speed + static_cast<uint32_t>(step));
  shell.settings.Speed = static_cast<int>(zoomer.speed);
  Notify(SpeedNotice(zoomer.speed));
}

// The "pause" mark shows whether frames are held: the pause toggle clears `active`, and
// bringing the window back to the front sets it again.
void MarkPause(HMENU menu) {
  if (menu) CheckMenuItem(menu, CMD_PAUSE, MF_BYCOMMAND | (glwindow.active ? MF_UNCHECKED : MF_CHECKED));
}

void TogglePause() {
  glwindow.SetActive(!glwindow.active);
  MarkPause(shell.popupMenu);
  Notify(PauseNotice(!glwindow.active));
}

void ApplyDisplay(int32_t xRes, int32_t fullScreen) {
  shell.settings.XRes = xRes;
  shell.settings.FullScreen = fullScreen;
  if (!SetDisplayMode(shell.settings)) QuitAfterFailure();
  if (!CreateZoomer(shell.settings)) QuitAfterFailure();
}

bool RunCommand(HWND hWnd, UINT command) {
  for (const MenuEntry& entry : MenuEntries()) {
    if (entry.popup || entry.text == nullptr || entry.command != command) continue;
    if (entry.run != nullptr) entry.run(hWnd, entry.value);
    break;
  }
  return command != CMD_QUIT;
}

int SyncMenu(HMENU menu, const Settings& s) {
  if (menu == nullptr) return 1;
  for (const MenuEntry& e : MenuEntries()) {
    if (e.checked != nullptr) {
      const UINT mark = e.checked(s, e.value) ? MF_CHECKED : MF_UNCHECKED;
      CheckMenuItem(menu, e.command, MF_BYCOMMAND | mark);
    }
    if (e.greyed != nullptr) {
      const UINT state = e.greyed(s, e.value) ? MF_GRAYED : MF_ENABLED;
      EnableMenuItem(menu, e.command, MF_BYCOMMAND | state);
    }
  }
  return 1;
}
