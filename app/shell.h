#pragma once
// The application shell: start-up, the main loop, the routines that apply the settings to
// the window and to the zoom engine, and the window procedure with its keys, clicks and
// menu commands. Everything runs on the one thread that runs the message loop.

#include <cstdint>
#include <optional>

#include "app/autopilot_switch.h"
#include "app/command_line.h"
#include "app/file_paths.h"
#include "app/screen_notices.h"
#include "app/settings.h"
#include "app/window_replay.h"
#include "zoom/autopilot.h"
#include "platform/win32.h"

// What the shell's files share for a run, in one place so that one reset puts all of it
// back: every run starts with ResetRunState, in the program and in the tests' fixture, so
// that nothing of an earlier run in the same process steers the next. The four
// program-lifetime objects are in app/program.h.
struct ShellState {
  // The user's ten choices for this run.
  Settings settings;
  // The popup that a right click shows; replaced at every window creation, null before.
  HMENU popupMenu = nullptr;
  // The whole menu resource of the current window; popupMenu is its first submenu.
  HMENU loadedMenu = nullptr;
  // The last button press: client coordinates, turned into screen coordinates when the
  // press opened the menu; every menu command puts the cursor back on it.
  POINT clickPoint{0, 0};
  // The files of this run; the current folder's until start-up decides.
  FilePaths filePaths;
  // The first picture's seed when the command line gave one; every later build takes the
  // clock.
  std::optional<uint32_t> startSeed;
  // Whether the autopilot steers instead of the pointer ("a", --autopilot); the autopilot
  // itself is a fresh one for every build, since it follows the picture of that build.
  AutopilotSwitch autopilotSwitch;
  Autopilot autopilot;
  // Whether the pointer steered the last frame: the autopilot then takes over where it was.
  bool pointerSteeredLastFrame = false;
  // --grown-start: every build opens on a grown picture.
  bool growEveryStart = false;
  // The picture is sized from the window's client area (--detail screen) until a detail is
  // chosen from the menu; the client size the running build was made for.
  bool detailByScreen = false;
  int builtForWidth = 0;
  int builtForHeight = 0;
  // Hack mode: drawn into the screen saver's window, hostWindow (0: the screen itself).
  bool hackMode = false;
  unsigned long hostWindow = 0;
  // A recorded flight the window plays (--replay); inactive when none was asked for, and
  // once it is over.
  WindowReplay replay;
  // Set by every failure that ends the run: the program then exits with 1, not 0.
  bool runFailed = false;
  // A hack wrote a failure line: it then ends with status 1. A hack that fails only
  // because it is being ended (the screen saver's SIGTERM, its window destroyed) ends with 0.
  bool hackFailureShown = false;
  // Whether the display is held on; the desktop's own state at start.
  bool screenSaverHeld = false;
  // The notices of --osd: whether they show, the hint to come, the notice on screen.
  ScreenNoticeState notices;
};

extern ShellState shell;

// Command numbers of the popup menu.
enum MenuCommand : UINT {
  CMD_NONE = 0,
  CMD_SLOWER = 10,
  CMD_FASTER = 12,
  CMD_PAUSE = 14,
  CMD_STEER_LINEAR = 20,
  CMD_STEER_CURVED = 22,
  CMD_SYNC_NONE = 30,
  CMD_SYNC_CHRONO = 34,
  CMD_SYNC_VBLANK = 36,
  CMD_CLOCK_40 = 40,
  CMD_CLOCK_60 = 41,
  CMD_CLOCK_80 = 42,
  CMD_CLOCK_100 = 43,
  CMD_CLOCK_120 = 44,
  CMD_WINDOWED_640 = 50,
  CMD_WINDOWED_800 = 52,
  CMD_WINDOWED_1024 = 54,
  CMD_FULLSCREEN_640 = 60,
  CMD_FULLSCREEN_800 = 62,
  CMD_FULLSCREEN_1024 = 64,
  CMD_MINIMIZE = 70,
  CMD_DETAIL_LOW = 80,
  CMD_DETAIL_MEDIUM = 82,
  CMD_DETAIL_HIGH = 84,
  CMD_FILTER_NEAREST = 90,
  CMD_FILTER_LINEAR = 92,
  CMD_HELP = 500,
  CMD_SAVE = 504,
  CMD_QUIT = 506,
};

// The window procedure of the program's window.
LRESULT CALLBACK WndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
// A menu command; 0 after "quit", otherwise 1.
int OnCommand(HWND hWnd, WPARAM wParam, LPARAM lParam);
// A typed character; 0 after Escape, otherwise 1.
int OnChar(HWND hWnd, WPARAM wParam, LPARAM lParam);
// Brings the check marks and greyed items of the menu in line with the settings.
int SyncMenu(HMENU menu, const Settings& s);
// The modal help box, owned by the window when there is one.
void ShowHelp();
// F1: the modal box of every key, owned by the window.
void ShowKeys();

// F11: from the window to a fullscreen at the desktop's own mode (no mode change, the
// picture goes on) and back; from a fullscreen mode back to the window.
void ToggleDesktopFullScreen();

// A failure the user must hear of: a modal box, owned by `owner`; in a screen-saver hack
// one line on standard error instead, and nothing when the hack is already being ended.
void ShowFailure(HWND owner, const char* text, const char* caption);
// Applies XRes, FullScreen and DoubleBuffer to the window; false after its failure box.
bool SetDisplayMode(const Settings& s);
// Builds the zoom engine for the current window and the detail level and hands it the
// other settings; false after its failure box. Without a window and its current OpenGL
// context it does nothing (no OpenGL set-up, no extension checks, no box) and is false.
bool CreateZoomer(const Settings& s);
// --detail screen on or off: on, each build sizes the picture from the window's client
// area, and a new client size gets a new build at the next cycle start.
void SetScreenDetail(bool on);
// Whether the window's OpenGL context exists and is current.
bool HasCurrentContext();
// Asks for the end of the run: menu, engine and window go, the quit message is posted.
// Returns to its caller; safe to run more than once.
void Quit();
// Quit after a failure: the run then ends with exit status 1.
void QuitAfterFailure();
// One frame of the zoom; always 1. During the first three cycles of every build it puts the
// pointer on the client centre first, where the pointer steers.
int IdleFrame();
// The view a frame is drawn in: the whole client area, and the plane at the engine's cover
// scale, so that a window wider than the picture shows (a 16:9 screen, a 3:2 picture) is
// filled to its sides. At the 4:3 window sizes of the menu the scale is 1.
void SetFrameView(int width, int height);
// Whether the pointer steers the zoom: not in hack mode, under the autopilot or in a replay.
bool PointerSteers();
// The pointer onto the client centre; where it cannot be moved, the engine aims there.
void PutPointerOnCentre();
// Keeps the display on (the screen saver and power-down held off) or lets the desktop
// have them again. Held while the window is the active one, whether the zoom runs, is
// paused or the menu is open; let go when it is deactivated, minimised, hidden or gone,
// and at the end of the run. Never held in hack mode.
void HoldOffScreenSaver(bool hold);
// Tells the engine which window it draws into and how frames are presented; the window
// changes with every display set-up. During the first three cycles of a build that the
// pointer does not steer, the engine aims at the client centre.
void LendWindowToZoomer();

// Everything the shell keeps for a run back to what it is before one starts: the settings,
// the click point, the files, the options' presets, the failure and screen-saver flags.
// Every run starts here, so that nothing of an earlier run in the same process steers it.
void ResetRunState();

// Who steers, whether every start is grown and whether notices show, as the options say; at
// every start of a run.
void ResetLivelyStart(const StartOptions& options);
// The "a" key: the autopilot on or off; true when it is now on.
bool ToggleAutopilot();
// What the pointer does over the client area (client coordinates), for the autopilot that
// steers only while nobody does: a move, leaving the client area, and a move the program
// makes itself, told before it makes it.
void PointerMovedTo(int x, int y);
void PointerLeftWindow();
void PointerMovedByProgram(int x, int y);


// The whole run, from the log banner to shutdown; returns the exit code: 0, or 1 when a
// failure of start-up or of a rebuild ended it. The options preset the settings, the
// first seed and the files; none give the plain start-up.
int RunZoomscape(const StartOptions& options = StartOptions{});
