// The shell against the fake platform: window procedure, keys, clicks, menu commands with
// their settings and menu marks, and the start-up paths. A real OpenGL context (surfaceless
// EGL) stands in for the window's own, since the fake has none.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <sstream>
#include <string>
#include <vector>

#include "app/menu_resource.h"
#include "app/program.h"
#include "app/shell.h"
#include "app/tests/temp_folder.h"
#include "diag/log.h"
#include "platform/fake/fake_control.h"
#include "platform/menu_object.h"
#include "platform/testgl/offscreen_gl.h"
#include "platform/win32.h"

namespace {

namespace fs = std::filesystem;

// The items a menu command can mark, by number.
const UINT kMarkable[] = {10, 12, 14, 20, 22, 30, 34, 36, 40, 41, 42, 43, 44, 50,
                          52, 54, 60, 62, 64, 80, 82, 84, 90, 92, 0, 70, 500, 504, 506};

std::set<UINT> Checked(HMENU menu) {
  std::set<UINT> ids;
  for (UINT id : kMarkable)
    if (GetMenuState(menu, id, MF_BYCOMMAND) & MF_CHECKED) ids.insert(id);
  return ids;
}

std::set<UINT> Greyed(HMENU menu) {
  std::set<UINT> ids;
  for (UINT id : kMarkable)
    if (GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) ids.insert(id);
  return ids;
}

std::string Describe(const std::set<UINT>& ids) {
  std::string text;
  for (UINT id : ids) text += std::to_string(id) + " ";
  return text;
}

// The marks of a menu brought in line with the built-in settings.
const std::set<UINT> kDefaultMarks = {CMD_STEER_LINEAR, CMD_CLOCK_60, CMD_WINDOWED_640,
                                      CMD_DETAIL_LOW, CMD_FILTER_NEAREST};

class Shell : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    ClearResources();
    ResetShellForTests();
    // Frames wait for the clock through Sleep; the fake clock moves only when told.
    fake::SetSleepAdvance(100000);
    if (wantGL) gl = std::make_unique<OffscreenGL>(1024, 768);
  }

  void TearDown() override {
    ResetShellForTests();
    gl.reset();
  }

  // What start-up does from the defaults on: the window, the menu and the engine.
  void Start(const Settings& s = Settings{}) {
    ASSERT_TRUE(!wantGL || gl->ok()) << gl->failure();
    ASSERT_TRUE(RegisterMenuResources());
    ASSERT_TRUE(glwindow.Init(WndProc, "zoomscape", nullptr, nullptr));
    shell.settings = s;
    ASSERT_TRUE(SetDisplayMode(shell.settings));
    ASSERT_TRUE(CreateZoomer(shell.settings));
    Pump();
    ASSERT_NE(shell.popupMenu, nullptr);
    hWnd = glwindow.hWnd;
    fake::ClearCalls();
  }

  // Handles every waiting message the way the main loop does, without running frames.
  void Pump() {
    MSG msg{};
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        quitTaken = true;
        continue;
      }
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }

  // A command chosen in the menu after a right click at a client point.
  void Choose(UINT command, int x = 100, int y = 50) {
    fake::SetPopupMenuAnswer(command);
    fake::RightClick(x, y);
    Pump();
    // The fake answers 0 as a dismissed menu; the real one posts the "..." item's 0.
    if (command == 0) {
      PostMessage(hWnd, WM_COMMAND, 0, 0);
      Pump();
    }
  }

  POINT ClientOrigin() const {
    POINT p{0, 0};
    ClientToScreen(hWnd, &p);
    return p;
  }

  bool wantGL = true;
  std::unique_ptr<OffscreenGL> gl;
  HWND hWnd = nullptr;
  bool quitTaken = false;
};

// One line per item: indentation by depth, the command number, the text in quotes.
void Outline(const MenuObject& menu, int depth, std::string* out) {
  for (const MenuItem& item : menu.items) {
    *out += std::string(2 * depth, ' ');
    if (item.IsSeparator()) {
      *out += "separator\n";
      continue;
    }
    if (!item.IsPopup()) *out += std::to_string(item.id) + " ";
    *out += "\"" + item.text + "\"\n";
    if (item.IsPopup()) Outline(*item.submenu, depth + 1, out);
  }
}

TEST(MenuResource, LoadsByItsNameAsTheWholeTreeUnmarked) {
  fake::Reset();
  ClearResources();
  ASSERT_TRUE(RegisterMenuResources());
  HMENU loaded = LoadMenu(GetModuleHandle(nullptr), "zoomscape_PopUp");
  ASSERT_NE(loaded, nullptr);
  ASSERT_EQ(GetMenuItemCount(loaded), 1);
  std::string outline;
  Outline(*loaded, 0, &outline);
  EXPECT_EQ(outline,
            "\"\"\n"
            "  \"zoomscape\"\n"
            "    \"move\"\n"
            "      10 \"slower\"\n      12 \"faster\"\n      14 \"pause\"\n"
            "    \"steer\"\n"
            "      20 \"linear\"\n      22 \"curved\"\n"
            "    \"sync\"\n"
            "      30 \"none\"\n"
            "      \"clock\"\n"
            "        40 \" 40 Hz\"\n        41 \" 60 Hz\"\n        42 \" 80 Hz\"\n"
            "        43 \"100 Hz\"\n        44 \"120 Hz\"\n"
            "      34 \"chrono\"\n      36 \"vblank\"\n"
            "    \"display\"\n"
            "      \"windowed\"\n"
            "        50 \" 640 x 480 \"\n        52 \" 800 x 600 \"\n        54 \"1024 x 768 \"\n"
            "      \"fullscreen\"\n"
            "        60 \" 640 x 480 \"\n        62 \" 800 x 600 \"\n        64 \"1024 x 768 \"\n"
            "        0 \"...\"\n"
            "      \"detail\"\n"
            "        80 \"low\"\n        82 \"medium\"\n        84 \"high\"\n"
            "      \"filter\"\n"
            "        90 \"nearest\"\n        92 \"linear\"\n"
            "      separator\n"
            "      70 \"mimimize\"\n"
            "    separator\n"
            "    504 \"save settings\"\n    500 \"help...\"\n    506 \"quit\"\n");
  // Every item starts enabled and unchecked.
  for (UINT id : kMarkable) EXPECT_EQ(GetMenuState(loaded, id, MF_BYCOMMAND) & (MF_CHECKED | MF_GRAYED), 0u) << id;
  DestroyMenu(loaded);
}

struct CommandCase {
  UINT command;
  void (*change)(Settings&);  // what the command does to the built-in settings
  std::set<UINT> marks;       // checked items afterwards
  std::set<UINT> greyed;      // greyed items afterwards
};

TEST_F(Shell, EveryCommandChangesTheEngineAndTheSettingsTogether) {
  const CommandCase cases[] = {
      {CMD_SLOWER, [](Settings& s) { s.Speed = 1; }, kDefaultMarks, {CMD_SLOWER}},
      {CMD_FASTER, [](Settings& s) { s.Speed = 3; }, kDefaultMarks, {}},
      {CMD_PAUSE,
       [](Settings&) {},
       {CMD_PAUSE, CMD_STEER_LINEAR, CMD_CLOCK_60, CMD_WINDOWED_640, CMD_DETAIL_LOW,
        CMD_FILTER_NEAREST},
       {}},
      {CMD_STEER_LINEAR, [](Settings&) {}, kDefaultMarks, {}},
      {CMD_STEER_CURVED,
       [](Settings& s) { s.Steer = 2; },
       {CMD_STEER_CURVED, CMD_CLOCK_60, CMD_WINDOWED_640, CMD_DETAIL_LOW, CMD_FILTER_NEAREST},
       {}},
      {CMD_SYNC_NONE,
       [](Settings& s) { s.Sync = 0; },
       {CMD_STEER_LINEAR, CMD_SYNC_NONE, CMD_WINDOWED_640, CMD_DETAIL_LOW, CMD_FILTER_NEAREST},
       {}},
      {CMD_SYNC_CHRONO,
       [](Settings& s) { s.Sync = 2; },
       {CMD_STEER_LINEAR, CMD_SYNC_CHRONO, CMD_WINDOWED_640, CMD_DETAIL_LOW, CMD_FILTER_NEAREST},
       {}},
      {CMD_SYNC_VBLANK,
       [](Settings& s) { s.Sync = 3; },
       {CMD_STEER_LINEAR, CMD_SYNC_VBLANK, CMD_WINDOWED_640, CMD_DETAIL_LOW, CMD_FILTER_NEAREST},
       {}},
      {CMD_CLOCK_40,
       [](Settings& s) { s.Rate = 40; },
       {CMD_STEER_LINEAR, CMD_CLOCK_40, CMD_WINDOWED_640, CMD_DETAIL_LOW, CMD_FILTER_NEAREST},
       {}},
      {CMD_CLOCK_60, [](Settings&) {}, kDefaultMarks, {}},
      {CMD_CLOCK_80,
       [](Settings& s) { s.Rate = 80; },
       {CMD_STEER_LINEAR, CMD_CLOCK_80, CMD_WINDOWED_640, CMD_DETAIL_LOW, CMD_FILTER_NEAREST},
       {}},
      {CMD_CLOCK_100,
       [](Settings& s) { s.Rate = 100; },
       {CMD_STEER_LINEAR, CMD_CLOCK_100, CMD_WINDOWED_640, CMD_DETAIL_LOW, CMD_FILTER_NEAREST},
       {}},
      {CMD_CLOCK_120,
       [](Settings& s) { s.Rate = 120; },
       {CMD_STEER_LINEAR, CMD_CLOCK_120, CMD_WINDOWED_640, CMD_DETAIL_LOW, CMD_FILTER_NEAREST},
       {}},
      {CMD_WINDOWED_640, [](Settings&) {}, kDefaultMarks, {}},
      {CMD_WINDOWED_800,
       [](Settings& s) { s.XRes = 800; },
       {CMD_STEER_LINEAR, CMD_CLOCK_60, CMD_WINDOWED_800, CMD_DETAIL_LOW, CMD_FILTER_NEAREST},
       {}},
      {CMD_WINDOWED_1024,
       [](Settings& s) { s.XRes = 1024; },
       {CMD_STEER_LINEAR, CMD_CLOCK_60, CMD_WINDOWED_1024, CMD_DETAIL_LOW, CMD_FILTER_NEAREST},
       {}},
      {CMD_FULLSCREEN_640,
       [](Settings& s) { s.FullScreen = 1; },
       {CMD_STEER_LINEAR, CMD_CLOCK_60, CMD_FULLSCREEN_640, CMD_DETAIL_LOW, CMD_FILTER_NEAREST},
       {}},
      {CMD_FULLSCREEN_800,
       [](Settings& s) {
         s.FullScreen = 1;
         s.XRes = 800;
       },
       {CMD_STEER_LINEAR, CMD_CLOCK_60, CMD_FULLSCREEN_800, CMD_DETAIL_LOW, CMD_FILTER_NEAREST},
       {}},
      {CMD_FULLSCREEN_1024,
       [](Settings& s) {
         s.FullScreen = 1;
         s.XRes = 1024;
       },
       {CMD_STEER_LINEAR, CMD_CLOCK_60, CMD_FULLSCREEN_1024, CMD_DETAIL_LOW, CMD_FILTER_NEAREST},
       {}},
      {CMD_MINIMIZE, [](Settings&) {}, kDefaultMarks, {}},
      {CMD_DETAIL_LOW, [](Settings&) {}, kDefaultMarks, {}},
      {CMD_DETAIL_MEDIUM,
       [](Settings& s) { s.Detail = 1; },
       {CMD_STEER_LINEAR, CMD_CLOCK_60, CMD_WINDOWED_640, CMD_DETAIL_MEDIUM, CMD_FILTER_NEAREST},
       {}},
      {CMD_DETAIL_HIGH,
       [](Settings& s) { s.Detail = 2; },
       {CMD_STEER_LINEAR, CMD_CLOCK_60, CMD_WINDOWED_640, CMD_DETAIL_HIGH, CMD_FILTER_NEAREST},
       {}},
      {CMD_FILTER_NEAREST, [](Settings&) {}, kDefaultMarks, {}},
      {CMD_FILTER_LINEAR,
       [](Settings& s) { s.Filter = 2; },
       {CMD_STEER_LINEAR, CMD_CLOCK_60, CMD_WINDOWED_640, CMD_DETAIL_LOW, CMD_FILTER_LINEAR},
       {}},
      {CMD_HELP, [](Settings&) {}, kDefaultMarks, {}},
      {0, [](Settings&) {}, kDefaultMarks, {}},
      {999, [](Settings&) {}, kDefaultMarks, {}},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE("command " + std::to_string(c.command));
    TearDown();
    SetUp();
    Start();
    Choose(c.command);

    Settings expected;
    c.change(expected);
    EXPECT_EQ(shell.settings, expected);
    // The engine runs with what the settings say.
    EXPECT_EQ(zoomer.speed, static_cast<uint32_t>(shell.settings.Speed));
    EXPECT_EQ(static_cast<int>(zoomer.steer), shell.settings.Steer);
    EXPECT_EQ(static_cast<int>(zoomer.sync), shell.settings.Sync);
    EXPECT_EQ(static_cast<int>(zoomer.filter), shell.settings.Filter);
    EXPECT_EQ(zoomer.clockTicks, static_cast<uint32_t>(10000000 / shell.settings.Rate));
    EXPECT_EQ(Describe(Checked(shell.popupMenu)), Describe(c.marks));
    EXPECT_EQ(Describe(Greyed(shell.popupMenu)), Describe(c.greyed));
    EXPECT_TRUE(zoomer.Built());
    EXPECT_FALSE(fake::QuitPosted());
  }
}

TEST_F(Shell, DisplayAndDetailCommandsRebuildWithTheNewSizes) {
  struct Case {
    UINT command;
    int clientWidth, clientHeight;
    bool fullScreen;
    uint32_t halfHeight;  // half the picture height of the new engine
  };
  const Case cases[] = {
      {50, 640, 480, false, 256},  {52, 800, 600, false, 256},  {54, 1024, 768, false, 256},
      {60, 640, 480, true, 256},   {62, 800, 600, true, 256},   {64, 1024, 768, true, 256},
      {80, 640, 480, false, 256},  {82, 640, 480, false, 384},  {84, 640, 480, false, 512},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("command " + std::to_string(c.command));
    TearDown();
    SetUp();
    Start();
    zoomer.cycles = 7;  // a running engine: a rebuild starts its count again
    Choose(c.command);
    EXPECT_EQ(zoomer.cycles, 0u);
    EXPECT_EQ(zoomer.halfHeight, c.halfHeight);
    EXPECT_EQ(glwindow.width, c.clientWidth);
    EXPECT_EQ(glwindow.height, c.clientHeight);
    EXPECT_EQ(glwindow.fullScreen, c.fullScreen);
    if (c.fullScreen) {
      EXPECT_EQ(fake::CurrentMode().width, static_cast<DWORD>(c.clientWidth));
      EXPECT_EQ(fake::CurrentMode().bits, 16u);
    }
    // The pixel format asked for: 32 colour bits, no depth, double-buffered.
    if (c.command >= 60 && c.command <= 64) {
      const PIXELFORMATDESCRIPTOR request = fake::LastPixelFormatRequest();
      EXPECT_EQ(request.dwFlags, 37u);
      EXPECT_EQ(request.cColorBits, 32);
      EXPECT_EQ(request.cDepthBits, 0);
    }
  }
}

TEST_F(Shell, SixtyHertzWhileChronoMovesTheMarkAndTheClock) {
  Start();
  Choose(34);
  EXPECT_EQ(Describe(Checked(shell.popupMenu)),
            Describe({CMD_STEER_LINEAR, CMD_SYNC_CHRONO, CMD_WINDOWED_640, CMD_DETAIL_LOW,
                      CMD_FILTER_NEAREST}));
  Choose(41);
  EXPECT_EQ(shell.settings.Sync, 1);
  EXPECT_EQ(shell.settings.Rate, 60);
  EXPECT_EQ(zoomer.sync, SyncMode::CLOCK);
  EXPECT_EQ(Describe(Checked(shell.popupMenu)), Describe(kDefaultMarks));
}

TEST_F(Shell, ValuesNoItemOffersCheckNothingInTheirGroup) {
  Settings s;
  s.XRes = 700;
  s.Rate = 75;
  s.Speed = 9;
  Start(s);
  EXPECT_EQ(glwindow.width, 640);
  EXPECT_EQ(shell.settings.XRes, 700);
  EXPECT_EQ(zoomer.speed, 4u);
  EXPECT_EQ(Describe(Checked(shell.popupMenu)),
            Describe({CMD_STEER_LINEAR, CMD_DETAIL_LOW, CMD_FILTER_NEAREST}));
  EXPECT_EQ(Describe(Greyed(shell.popupMenu)), Describe({CMD_FASTER}));
  Choose(10);  // the first "slower" brings both to 3
  EXPECT_EQ(shell.settings.Speed, 3);
  EXPECT_EQ(zoomer.speed, 3u);
  EXPECT_EQ(Describe(Greyed(shell.popupMenu)), "");
}

TEST_F(Shell, ArrowKeysStepTheSpeedWithinItsLimits) {
  struct Case {
    int start;
    UINT key;
    int expected;
  };
  const Case cases[] = {{4, VK_UP, 4}, {1, VK_DOWN, 1}, {2, VK_UP, 3}, {2, VK_DOWN, 1},
                        {9, VK_DOWN, 3}, {0, VK_UP, 2}, {3, VK_LEFT, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE("speed " + std::to_string(c.start) + " key " + std::to_string(c.key));
    TearDown();
    SetUp();
    Settings s;
    s.Speed = c.start;
    Start(s);
    fake::KeyDown(c.key);
    Pump();
    EXPECT_EQ(shell.settings.Speed, c.expected);
    EXPECT_EQ(zoomer.speed, static_cast<uint32_t>(c.expected));
  }
}

// What a menu shows is read after a right click whose menu is dismissed: no command runs
// afterwards, so the marks are those it opened with.
TEST_F(Shell, TheMenuOpensWithTheSpeedAndThePauseInForce) {
  struct Case {
    const char* what;
    int speed;
    std::vector<UINT> keys;  // arrow keys pressed before the right click
    bool pause;              // "p", then the window loses the front and gets it back
    std::set<UINT> greyed;
    bool pauseChecked;
  };
  const Case cases[] = {
      {"up from the slowest", 1, {VK_UP}, false, {}, false},
      {"down from the fastest", 4, {VK_DOWN}, false, {}, false},
      {"up to the fastest", 2, {VK_UP, VK_UP}, false, {CMD_FASTER}, false},
      {"down to the slowest", 3, {VK_DOWN, VK_DOWN, VK_DOWN}, false, {CMD_SLOWER}, false},
      {"a pause ended by activation", 2, {}, true, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    Settings s;
    s.Speed = c.speed;
    Start(s);
    for (UINT key : c.keys) fake::KeyDown(key);
    if (c.pause) {
      fake::TypeChar('p');
      Pump();
      ASSERT_FALSE(glwindow.active);
      ASSERT_TRUE(GetMenuState(shell.popupMenu, CMD_PAUSE, MF_BYCOMMAND) & MF_CHECKED);
      // The program sees the window go to the back before it comes to the front again: a
      // change undone before the program looked is no change to it.
      fake::Deactivate();
      Pump();
      fake::Activate();
    }
    Pump();
    fake::SetPopupMenuAnswer(0);  // dismissed: no command brings the menu up to date
    fake::RightClick(100, 50);
    Pump();
    ASSERT_EQ(fake::CountCalls("TrackPopupMenu"), 1);
    EXPECT_EQ(Describe(Greyed(shell.popupMenu)), Describe(c.greyed));
    EXPECT_EQ((GetMenuState(shell.popupMenu, CMD_PAUSE, MF_BYCOMMAND) & MF_CHECKED) != 0,
              c.pauseChecked);
  }
  // And a pause still in force is checked when the menu opens.
  fake::TypeChar('p');
  Pump();
  CheckMenuItem(shell.popupMenu, CMD_PAUSE, MF_BYCOMMAND | MF_UNCHECKED);
  fake::RightClick(100, 50);
  Pump();
  EXPECT_TRUE(GetMenuState(shell.popupMenu, CMD_PAUSE, MF_BYCOMMAND) & MF_CHECKED);
}

TEST_F(Shell, PauseKeyAndCommandToggleActiveAndTheMark) {
  Start();
  ASSERT_TRUE(glwindow.active);
  fake::TypeChar('p');
  Pump();
  EXPECT_FALSE(glwindow.active);
  EXPECT_TRUE(GetMenuState(shell.popupMenu, CMD_PAUSE, MF_BYCOMMAND) & MF_CHECKED);
  Choose(CMD_PAUSE);
  EXPECT_TRUE(glwindow.active);
  EXPECT_FALSE(GetMenuState(shell.popupMenu, CMD_PAUSE, MF_BYCOMMAND) & MF_CHECKED);
  // Upper case does nothing.
  fake::TypeChar('P');
  Pump();
  EXPECT_TRUE(glwindow.active);
}

TEST_F(Shell, SingleStepsOnlyWhilePausedAndOnlyLowerCase) {
  Start();
  const uint32_t before = zoomer.frame;
  fake::TypeChar('s');  // running: nothing
  Pump();
  EXPECT_EQ(zoomer.frame, before);
  fake::TypeChar('p');
  fake::TypeChar('S');  // upper case: nothing
  Pump();
  EXPECT_EQ(zoomer.frame, before);
  fake::TypeChar('s');
  Pump();
  EXPECT_EQ(zoomer.frame, before + 1);
  fake::TypeChar('s');
  Pump();
  EXPECT_EQ(zoomer.frame, before + 2);
}

TEST_F(Shell, ASingleStepAfterADisplayChangeDrawsIntoTheNewWindow) {
  Start();
  fake::TypeChar('p');
  Pump();
  Choose(CMD_FULLSCREEN_800);  // a new window, with a new device context
  ASSERT_TRUE(glwindow.fullScreen);
  glwindow.SetActive(false);   // the new window's activation ended the pause
  fake::TypeChar('s');
  Pump();
  EXPECT_EQ(zoomer.window.hWnd, glwindow.hWnd);
  EXPECT_EQ(zoomer.window.hDC, glwindow.hDC);
  EXPECT_TRUE(zoomer.window.fullScreen);
  EXPECT_EQ(zoomer.window.width, 800);
  EXPECT_EQ(zoomer.window.height, 600);
}

TEST_F(Shell, EveryNewWindowGetsAFreshMenu) {
  Start();
  fake::TypeChar('p');
  Pump();
  ASSERT_TRUE(GetMenuState(shell.popupMenu, CMD_PAUSE, MF_BYCOMMAND) & MF_CHECKED);
  Choose(CMD_FULLSCREEN_640);
  ASSERT_TRUE(IsMenu(shell.popupMenu));
  // The new menu starts unmarked: the engine's build marks it again, pause stays clear.
  EXPECT_EQ(Describe(Checked(shell.popupMenu)),
            Describe({CMD_STEER_LINEAR, CMD_CLOCK_60, CMD_FULLSCREEN_640, CMD_DETAIL_LOW,
                      CMD_FILTER_NEAREST}));
}

TEST_F(Shell, LeftClickOnTheTopLeftPixelFlipsTheMenuSetting) {
  Start();
  struct Case {
    int x, y, menu;
  };
  const Case clicks[] = {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {0, 0, 0}, {300, 200, 0}};
  for (const Case& c : clicks) {
    fake::LeftClick(c.x, c.y);
    Pump();
    EXPECT_EQ(shell.settings.Menu, c.menu) << c.x << "," << c.y;
    EXPECT_EQ(shell.clickPoint.x, c.x);
    EXPECT_EQ(shell.clickPoint.y, c.y);
  }
}

TEST_F(Shell, RightClickOpensTheMenuAtTheScreenPointUnlessTheMenuIsOff) {
  Start();
  fake::RightClick(30, 40);
  Pump();
  ASSERT_EQ(fake::PopupMenus().size(), 1u);
  const POINT origin = ClientOrigin();
  EXPECT_EQ(fake::PopupMenus()[0].menu, shell.popupMenu);
  EXPECT_EQ(fake::PopupMenus()[0].flags, static_cast<UINT>(TPM_RIGHTBUTTON));
  EXPECT_EQ(fake::PopupMenus()[0].x, origin.x + 30);
  EXPECT_EQ(fake::PopupMenus()[0].y, origin.y + 40);
  EXPECT_EQ(fake::PopupMenus()[0].owner, hWnd);

  shell.settings.Menu = 0;
  fake::RightClick(5, 6);
  Pump();
  EXPECT_EQ(fake::PopupMenus().size(), 1u);
  EXPECT_EQ(shell.clickPoint.x, 5);  // stored, in client coordinates
  EXPECT_EQ(shell.clickPoint.y, 6);
}

TEST_F(Shell, EveryCommandPutsTheCursorBackOnTheClickPoint) {
  Start();
  const POINT origin = ClientOrigin();
  for (UINT command : {10u, 22u, 34u, 41u, 52u, 82u, 92u, 0u, 504u}) {
    fake::SetCursor(3, 3);
    Choose(command, 120, 90);
    EXPECT_EQ(fake::Cursor().x, origin.x + 120) << "command " << command;
    EXPECT_EQ(fake::Cursor().y, origin.y + 90) << "command " << command;
  }
}

// The first three cycles of a build zoom into the centre, wherever the pointer is, and
// the pointer stays where the user left it; from the fourth cycle on the zoom follows it.
// For the first three cycles every frame puts the pointer on the client centre, so they zoom
// into the centre; from the fourth cycle on the zoom follows the pointer wherever the user
// moves it. Where the pointer cannot be moved (Wayland) the engine aims at the centre.
TEST_F(Shell, TheFirstCyclesPutThePointerOnTheCentreEveryFrame) {
  struct Case {
    const char* where;
    bool movable;
    POINT client;              // the user's pointer, relative to the client area's corner
    int32_t followX, followY;  // the source-window corner once the zoom follows it
  };
  const Case cases[] = {
      // Right of and below the window: clamped to the right, bottom corner.
      {"outside", true, {992, 669}, 383, 1},
      // sx = 0.25, sy = 1/6: (0.75 x 384, 0.667 x 256), truncated.
      {"inside", true, {400, 200}, 288, 170},
      {"inside, the pointer immovable", false, {400, 200}, 288, 170},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    TearDown();
    SetUp();
    fake::SetCursorImmovable(!c.movable);
    Settings s;
    s.Speed = 4;  // short cycles
    Start(s);
    const POINT origin = ClientOrigin();
    const POINT user{origin.x + c.client.x, origin.y + c.client.y};
    const std::string centre = std::to_string(origin.x + 320) + "," + std::to_string(origin.y + 240);
    fake::SetCursor(user.x, user.y);
    std::vector<std::pair<int32_t, int32_t>> starts;  // the focus chosen at each cycle start
    int firstCycleFrames = 0;
    while (zoomer.cycles < 5) {
      const bool cycleStart = zoomer.stripRow == 0;
      const bool first = zoomer.cycles < 3;
      // The user moves the pointer before every frame; once the first cycles are over it
      // stays where they put it.
      if (!first && zoomer.cycles == 3 && cycleStart) fake::SetCursor(user.x, user.y);
      fake::ClearCalls();
      IdleFrame();
      if (first) {
        ++firstCycleFrames;
        ASSERT_EQ(fake::CountCalls("SetCursorPos"), 1) << "frame " << firstCycleFrames;
        EXPECT_EQ(fake::Calls()[0].args, centre);
        EXPECT_EQ(fake::Cursor().x, c.movable ? origin.x + 320 : user.x);
        if (!c.movable) {
          EXPECT_EQ(fake::Cursor().y, user.y);
        }
        fake::SetCursor(user.x, user.y);
      } else {
        EXPECT_EQ(fake::CountCalls("SetCursorPos"), 0);
      }
      if (cycleStart) starts.emplace_back(picture.focusX, picture.focusY);
    }
    EXPECT_GT(firstCycleFrames, 3);
    ASSERT_EQ(starts.size(), 5u);
    for (int cycle = 0; cycle < 3; ++cycle) {
      EXPECT_EQ(starts[cycle].first, 192) << "cycle " << cycle;  // 768 / 4
      EXPECT_EQ(starts[cycle].second, 128) << "cycle " << cycle;  // 512 / 4
    }
    EXPECT_EQ(starts[3].first, c.followX);
    EXPECT_EQ(starts[3].second, c.followY);
  }
}

// The single step runs without the main loop's pointer work: it reads the pointer where
// the user has it, first cycles or not.
TEST_F(Shell, ASingleStepInTheFirstCyclesReadsThePointerWhereItIs) {
  Settings s;
  s.Speed = 4;
  Start(s);
  const POINT origin = ClientOrigin();
  fake::SetCursor(origin.x + 400, origin.y + 200);
  fake::TypeChar('p');
  Pump();
  ASSERT_EQ(zoomer.stripRow, 0u);
  fake::TypeChar('s');  // the first frame: a cycle start
  Pump();
  EXPECT_EQ(fake::CountCalls("SetCursorPos"), 0);
  EXPECT_EQ(picture.focusX, 288);
  EXPECT_EQ(picture.focusY, 170);
}

TEST_F(Shell, HelpCommandShowsTheGuideOwnedByTheWindow) {
  Start();
  Choose(CMD_HELP);
  ASSERT_FALSE(fake::MessageBoxes().empty());
  const fake::MessageBoxCall& box = fake::MessageBoxes().back();
  EXPECT_EQ(box.owner, hWnd);
  EXPECT_EQ(box.caption, "Pix Zoomscape, the guide");
  EXPECT_EQ(box.type, static_cast<UINT>(MB_OK));
  EXPECT_EQ(box.text,
            "keep the cursor over the area you want to move to \n\n right click to display menu "
            "\n\n press [up arrow] to speed up, [down arrow] to slow down \n press [p] to toggle "
            "pause \n press [Escape] to exit \n\n");
}

TEST_F(Shell, SaveWritesTheSettingsWithTheWindowWidthAndShowsNothing) {
  TempFolder folder;
  Settings s;
  s.XRes = 700;
  Start(s);
  fake::KeyDown(VK_UP);
  Choose(CMD_SAVE);
  const std::string saved = ReadFile(folder.path / "zoomscape.config");
  EXPECT_NE(saved.find("\nSpeed        3 \n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("\nXRes         640 \n"), std::string::npos) << saved;
  EXPECT_TRUE(fake::MessageBoxes().empty());
}

// F11: the same window and engine over the whole screen, no display-mode change, and back.
TEST_F(Shell, F11SwitchesToTheDesktopsOwnModeAndBackKeepingTheWindowAndThePicture) {
  TempFolder folder;
  Start();
  const HWND first = glwindow.hWnd;
  fake::KeyDown(VK_F11);
  Pump();
  EXPECT_TRUE(glwindow.desktopFullScreen);
  EXPECT_EQ(glwindow.hWnd, first);
  EXPECT_EQ(glwindow.width, 1024);  // the fake desktop
  EXPECT_EQ(glwindow.height, 768);
  EXPECT_EQ(fake::CountCalls("CreateWindowEx"), 0);
  EXPECT_EQ(fake::CountCalls("ChangeDisplaySettings"), 0);
  EXPECT_EQ(fake::CountCalls("wglCreateContext"), 0);
  EXPECT_EQ(shell.settings.FullScreen, 0);
  // The settings file keeps the window F11 goes back to.
  Choose(CMD_SAVE);
  const std::string saved = ReadFile(folder.path / "zoomscape.config");
  EXPECT_NE(saved.find("\nXRes         640 \n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("\nFullScreen   NO \n"), std::string::npos) << saved;
  fake::KeyDown(VK_F11);
  Pump();
  EXPECT_FALSE(glwindow.desktopFullScreen);
  EXPECT_EQ(glwindow.hWnd, first);
  EXPECT_EQ(glwindow.width, 640);
  EXPECT_EQ(glwindow.height, 480);
  EXPECT_EQ(fake::CountCalls("CreateWindowEx"), 0);
}

TEST_F(Shell, F11InAFullscreenModeGoesBackToTheWindow) {
  Start();
  Choose(CMD_FULLSCREEN_800);
  ASSERT_TRUE(glwindow.fullScreen);
  fake::KeyDown(VK_F11);
  Pump();
  EXPECT_FALSE(glwindow.fullScreen);
  EXPECT_FALSE(glwindow.desktopFullScreen);
  EXPECT_EQ(shell.settings.FullScreen, 0);
  EXPECT_EQ(glwindow.width, 800);
  EXPECT_EQ(fake::CurrentMode().width, 1024u);
}

// A folder in the file's place refuses the save for every user, root included.
TEST_F(Shell, AFailedSaveShowsTheReasonInABoxAndInTheLog) {
  TempFolder folder;
  fs::create_directory(folder.path / "zoomscape.config");
  char* logText = nullptr;
  size_t logSize = 0;
  logFile = open_memstream(&logText, &logSize);
  ASSERT_NE(logFile, nullptr);
  Start();
  Choose(CMD_SAVE);
  std::fclose(logFile);
  logFile = nullptr;
  const std::string log(logText, logSize);
  std::free(logText);
  const std::string text = "WriteConfig() failure: cannot write zoomscape.config: Is a directory";
  ASSERT_EQ(fake::MessageBoxes().size(), 1u);
  const fake::MessageBoxCall& box = fake::MessageBoxes().back();
  EXPECT_EQ(box.owner, hWnd);
  EXPECT_EQ(box.caption, "zoomscape error");
  EXPECT_EQ(box.type, static_cast<UINT>(MB_OK));
  EXPECT_EQ(box.text, text);
  EXPECT_EQ(log, text + " \n");
  EXPECT_TRUE(fs::is_directory(folder.path / "zoomscape.config"));
  // The run goes on: the menu still works after the box.
  Choose(CMD_FASTER);
  EXPECT_EQ(shell.settings.Speed, 3);
}

// Fullscreen 800 x 600 on a display that sets another size instead: the menu checks the
// size in force, and "save settings" keeps the size asked for.
TEST_F(Shell, AFullscreenSizeSetInsteadIsCheckedButTheAskedOneIsSaved) {
  struct Case {
    fake::Mode setInstead;  // width 0: the display offers 800 x 600
    std::set<UINT> fullscreenMarks;
  };
  const Case cases[] = {
      {{0, 0, 0, 0}, {CMD_FULLSCREEN_800}},
      {{1024, 768, 16, 60}, {CMD_FULLSCREEN_1024}},
      {{1280, 1024, 32, 60}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.setInstead.width));
    TearDown();
    SetUp();
    TempFolder folder;
    fake::SetModeSetInstead(c.setInstead);
    Settings s;
    s.FullScreen = 1;
    s.XRes = 800;
    Start(s);
    // The fullscreen window covers the display in the size set, as a real one does.
    if (c.setInstead.width != 0) {
      fake::PostInput(hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.setInstead.width, c.setInstead.height));
      Pump();
      ASSERT_EQ(glwindow.width, static_cast<int>(c.setInstead.width));
    }
    std::set<UINT> marks;
    for (UINT id : {50u, 52u, 54u, 60u, 62u, 64u})
      if (GetMenuState(shell.popupMenu, id, MF_BYCOMMAND) & MF_CHECKED) marks.insert(id);
    EXPECT_EQ(Describe(marks), Describe(c.fullscreenMarks));
    Choose(CMD_SAVE);
    const std::string saved = ReadFile(folder.path / "zoomscape.config");
    EXPECT_NE(saved.find("\nXRes         800 \n"), std::string::npos) << saved;
    EXPECT_EQ(shell.settings.XRes, 800);
  }
}

TEST_F(Shell, QuitCommandEscapeAndCloseEndTheRun) {
  for (int way = 0; way < 3; ++way) {
    SCOPED_TRACE("way " + std::to_string(way));
    TearDown();
    SetUp();
    Start();
    if (way == 0) Choose(CMD_QUIT);
    if (way == 1) fake::KeyDown(VK_ESCAPE);  // becomes WM_CHAR 27
    if (way == 2) fake::CloseWindow();
    Pump();
    EXPECT_TRUE(quitTaken);
    EXPECT_EQ(fake::QuitCode(), 0);
    EXPECT_EQ(fake::LiveWindows(), 0);
    EXPECT_EQ(shell.popupMenu, nullptr);
    EXPECT_FALSE(zoomer.Built());
  }
}

TEST_F(Shell, QuitCanRunTwice) {
  Start();
  Quit();
  Quit();
  EXPECT_EQ(fake::LiveWindows(), 0);
  EXPECT_EQ(fake::CountCalls("PostQuitMessage"), 2);
}

TEST_F(Shell, ScreenSaverAndMonitorPowerCommandsAreSwallowed) {
  Start();
  EXPECT_EQ(WndProc(hWnd, WM_SYSCOMMAND, SC_SCREENSAVE, 0), 0);
  EXPECT_EQ(WndProc(hWnd, WM_SYSCOMMAND, SC_MONITORPOWER | 0x2, 2), 0);
  EXPECT_FALSE(fake::GetWindowState(hWnd).minimized);
  // Other system commands get the default handling, low bits and all.
  WndProc(hWnd, WM_SYSCOMMAND, SC_MINIMIZE | 0x3, 0);
  EXPECT_TRUE(fake::GetWindowState(hWnd).minimized);
}

// The window messages the window layer answers, sent through the program's own window
// procedure (the window tests use a copy of the routing of their own): a fullscreen window
// on an 8-bit palettised format, so that activation and the palette messages have work.
TEST_F(Shell, WindowMessagesReachTheWindowLayer) {
  PIXELFORMATDESCRIPTOR palettised{};
  palettised.nSize = sizeof palettised;
  palettised.nVersion = 1;
  palettised.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_NEED_PALETTE | PFD_DOUBLEBUFFER;
  palettised.iPixelType = PFD_TYPE_RGBA;
  palettised.cColorBits = 8;
  palettised.cRedBits = 3;
  palettised.cGreenBits = 3;
  palettised.cGreenShift = 3;
  palettised.cBlueBits = 2;
  palettised.cBlueShift = 6;
  fake::SetPixelFormats({palettised});
  Settings fullscreen;
  fullscreen.FullScreen = 1;
  Start(fullscreen);
  ASSERT_NE(glwindow.hPalette, nullptr);
  ASSERT_TRUE(glwindow.fullScreen);
  using Names = std::vector<std::string>;
  const Names reselect = {"UnrealizeObject", "SelectPalette", "RealizePalette"};
  struct Case {
    const char* what;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result;
    Names calls;      // what the platform was asked to do, in this order (among others)
    int x, y;         // the window's position afterwards
    bool active;
  } cases[] = {
      {"WM_MOVE", WM_MOVE, 0, MAKELPARAM(123, 45), 0, {}, 123, 45, true},
      // The screen saver is let go, then held off again.
      {"WM_ACTIVATE inactive", WM_ACTIVATE, WA_INACTIVE, 0, 0, {"KeepDisplayOn"}, 123, 45, false},
      {"WM_ACTIVATE active", WM_ACTIVATE, WA_ACTIVE, 0, 0, {"SetFocus", "KeepDisplayOn"}, 123, 45, true},
      {"WM_ACTIVATEAPP 0", WM_ACTIVATEAPP, 0, 0, 0, {"ShowWindow", "ChangeDisplaySettings"}, 123, 45, false},
      {"WM_ACTIVATEAPP 1", WM_ACTIVATEAPP, 1, 0, 0,
       {"ChangeDisplaySettings", "SetWindowLong", "SetWindowLong"}, 123, 45, true},
      {"WM_PAINT", WM_PAINT, 0, 0, 0, {"ValidateRect"}, 123, 45, true},
      {"WM_QUERYNEWPALETTE", WM_QUERYNEWPALETTE, 0, 0, 1, reselect, 123, 45, true},
      {"WM_PALETTECHANGED by another window", WM_PALETTECHANGED, 0x1234, 0, 0,
       {"UnrealizeObject", "SelectPalette", "RealizePalette", "InvalidateRect"}, 123, 45, true},
      {"WM_PALETTECHANGED by this window", WM_PALETTECHANGED, reinterpret_cast<WPARAM>(hWnd), 0, 0, {},
       123, 45, true},
  };
  for (const Case& c : cases) {
    fake::ClearCalls();
    EXPECT_EQ(WndProc(hWnd, c.message, c.wParam, c.lParam), c.result) << c.what;
    const Names got = fake::CallNames();
    auto next = got.begin();
    for (const std::string& name : c.calls) {
      next = std::find(next, got.end(), name);
      EXPECT_NE(next, got.end()) << c.what << ": no " << name << " where expected";
      if (next != got.end()) ++next;
    }
    if (c.calls.empty()) {
      EXPECT_TRUE(got.empty()) << c.what << ": " << got.front();
    }
    EXPECT_EQ(glwindow.x, c.x) << c.what;
    EXPECT_EQ(glwindow.y, c.y) << c.what;
    EXPECT_EQ(glwindow.active, c.active) << c.what;
  }
  EXPECT_TRUE(fake::PendingMessages().empty()) << "handled at once, nothing passed on";
}

TEST_F(Shell, FailedWindowSetUpShowsTheRecordAndPostsQuit) {
  fake::SetCreateContextFails(true);
  ASSERT_TRUE(RegisterMenuResources());
  ASSERT_TRUE(glwindow.Init(WndProc, "zoomscape", nullptr, nullptr));
  EXPECT_TRUE(SetDisplayMode(shell.settings));  // the window exists
  ASSERT_EQ(fake::MessageBoxes().size(), 1u);
  EXPECT_EQ(fake::MessageBoxes()[0].owner, nullptr);
  EXPECT_EQ(fake::MessageBoxes()[0].caption, "GLwindow");
  EXPECT_EQ(fake::MessageBoxes()[0].text, "GLwindow::OnCREATE() error GENERIC: wglCreateContext() failure");
  EXPECT_TRUE(fake::QuitPosted());
  EXPECT_NE(shell.popupMenu, nullptr);  // the menu is loaded in any case
}

// ---- start-up, as the program runs it ----------------------------------------------------

class Startup : public Shell {
 protected:
  // Ends the loop a while after it started: the zoom waits for its clock through Sleep.
  void CloseAfterSleeps(int sleeps) {
    fake::SetSleepHook([this, sleeps](DWORD) {
      fake::SetCounter(fake::Counter() + 20000);
      if (++this->sleeps == sleeps) fake::CloseWindow();
    });
  }
  int sleeps = 0;
  TempFolder folder;
};

TEST_F(Startup, RunsFromTheLogBannerToTheEndWithExitCodeZero) {
  CloseAfterSleeps(300);
  EXPECT_EQ(RunZoomscape(), 0);

  // The guide comes before the window.
  ASSERT_FALSE(fake::MessageBoxes().empty());
  EXPECT_EQ(fake::MessageBoxes()[0].caption, "Pix Zoomscape, the guide");
  EXPECT_EQ(fake::MessageBoxes()[0].owner, nullptr);
  const std::vector<std::string> calls = fake::CallNames();
  const auto box = std::find(calls.begin(), calls.end(), "MessageBox");
  const auto window = std::find(calls.begin(), calls.end(), "CreateWindowEx");
  EXPECT_LT(box - calls.begin(), window - calls.begin());

  // The first cycles put the pointer on the client centre.
  EXPECT_GT(fake::CountCalls("SetCursorPos"), 0);

  const std::string log = ReadFile(folder.path / "zoomscape.log");
  ASSERT_EQ(log.rfind("zoomscape 2.0b log, ", 0), 0u) << log;
  const size_t firstEnd = log.find('\n');
  EXPECT_EQ(log.substr(firstEnd + 1, 2), " \n");
  size_t at = firstEnd;
  for (const char* piece : {"Intel Pentium II ", "[Screen Mode Enumeration]\n",
                            "GLwindow::Windowed 640 x 480 \n\n", "[Pixel Format Enumeration]\n",
                            "Current pixel format: \n", "GL_VENDOR:     ", "GL_EXTENSIONS: "}) {
    const size_t found = log.find(piece, at);
    EXPECT_NE(found, std::string::npos) << "missing after " << at << ": " << piece << "\n" << log;
    if (found != std::string::npos) at = found;
  }
  EXPECT_NE(fake::ConsoleOutput().find("zoomscape log, "), std::string::npos);
  EXPECT_NE(fake::ConsoleOutput().find("windowed 640x480 \n"), std::string::npos);
  // Shutdown gave the desktop its mode back, and no writer keeps the closed log.
  EXPECT_EQ(fake::Calls().back().name, "ChangeDisplaySettings");
  EXPECT_EQ(glwindow.log, nullptr);
  EXPECT_EQ(GLwindowErrors().log, nullptr);
  EXPECT_EQ(zoomer.log, nullptr);
}

// The settings file as start-up reads it: every value by its key's rule, as it stands,
// and the window, the engine and the menu made from that; the log says nothing of it.
TEST_F(Startup, TheFilesValuesReachTheWindowTheEngineAndTheMenuAsTheyStand) {
  struct Case {
    const char* file;
    std::function<void()> running;  // a few frames into the run; may act
    std::function<void()> later;    // a few frames after that
  };
  const Case cases[] = {
      {"Speed 9\n",
       [] {
         EXPECT_EQ(shell.settings.Speed, 9);
         EXPECT_EQ(zoomer.speed, 4u);
         EXPECT_EQ(Describe(Greyed(shell.popupMenu)), Describe({CMD_FASTER}));
         fake::SetPopupMenuAnswer(CMD_SLOWER);
         fake::RightClick(100, 50);
       },
       [] {
         EXPECT_EQ(shell.settings.Speed, 3);
         EXPECT_EQ(zoomer.speed, 3u);
       }},
      {"Rate 0\n",
       [] {
         EXPECT_EQ(shell.settings.Rate, 0);
         EXPECT_EQ(zoomer.sync, SyncMode::CLOCK);
         EXPECT_EQ(zoomer.clockTicks, 10000u) << "the engine's own clock, 1000 Hz at 10 MHz";
         EXPECT_EQ(
             Describe(Checked(shell.popupMenu)),
             Describe({CMD_STEER_LINEAR, CMD_WINDOWED_640, CMD_DETAIL_LOW, CMD_FILTER_NEAREST}));
       },
       nullptr},
      {"XRes 700\n",
       [] {
         EXPECT_EQ(shell.settings.XRes, 700);
         EXPECT_EQ(glwindow.width, 640);
         EXPECT_EQ(glwindow.height, 480);
         EXPECT_EQ(Describe(Checked(shell.popupMenu)),
                   Describe({CMD_STEER_LINEAR, CMD_CLOCK_60, CMD_DETAIL_LOW, CMD_FILTER_NEAREST}));
       },
       nullptr},
      // (A run without pacing never sleeps, so "Sync none" is left to the reader's test.)
      {"FullScreen no\nSteer curved\nFilter linear\n",
       [] {
         EXPECT_TRUE(glwindow.fullScreen);
         EXPECT_EQ(zoomer.steer, SteerMode::LINEAR);
         EXPECT_EQ(zoomer.filter, FilterMode::NEAREST);
         EXPECT_EQ(Describe(Checked(shell.popupMenu)),
                   Describe({CMD_STEER_LINEAR, CMD_CLOCK_60, CMD_FULLSCREEN_640, CMD_DETAIL_LOW,
                             CMD_FILTER_NEAREST}));
       },
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TearDown();
    SetUp();
    std::ofstream("zoomscape.config") << "# by hand\n" << c.file;
    sleeps = 0;
    fake::SetSleepHook([this, &c](DWORD) {
      fake::SetCounter(fake::Counter() + 20000);
      ++sleeps;
      if (sleeps == 5) c.running();
      if (sleeps == 10 && c.later) c.later();
      if (sleeps == 12) fake::CloseWindow();
    });
    StartOptions options;
    options.noGuide = true;
    EXPECT_EQ(RunZoomscape(options), 0);
    EXPECT_GE(sleeps, 12);
    const std::string log = ReadFile(folder.path / "zoomscape.log");
    EXPECT_EQ(log.find("zoomscape.config"), std::string::npos) << log;
  }
}

// The screen saver is held off while the window is the active one: paused, with the menu
// open, or running. Sent to the background or minimised, the window lets it go, and takes
// it again when it comes back.
TEST_F(Startup, TheScreenSaverIsHeldOffWhileTheWindowIsActive) {
  std::vector<bool> states;
  fake::SetDisplayRequiredHook([&states](bool required) {
    states.push_back(required);
    if (states.size() == 2) fake::Activate();  // back from the background
  });
  int waits = 0;
  fake::SetIdleHook([this, &waits] {
    ++waits;
    if (waits == 1) {
      EXPECT_TRUE(fake::DisplayRequired()) << "while paused";
      fake::RightClick(100, 100);  // the menu, dismissed, then the pause ended
      fake::TypeChar('p');
    } else if (waits == 2) {
      EXPECT_FALSE(fake::DisplayRequired()) << "while minimised";
      ShowWindow(glwindow.hWnd, SW_RESTORE);
    } else {
      fake::CloseWindow();
    }
  });
  fake::SetSleepHook([this](DWORD) {
    fake::SetCounter(fake::Counter() + 20000);
    ++sleeps;
    if (sleeps == 50) {
      EXPECT_TRUE(fake::DisplayRequired()) << "while the zoom runs";
      fake::TypeChar('p');
    }
    if (sleeps == 100) fake::Deactivate();
    if (sleeps == 150) {
      fake::SetPopupMenuAnswer(CMD_MINIMIZE);
      fake::RightClick(100, 100);
    }
    if (sleeps == 200) fake::CloseWindow();
  });
  EXPECT_EQ(RunZoomscape(), 0);
  EXPECT_EQ(waits, 2);
  const std::vector<bool> expected = {true, false /* background */, true, false /* minimised */,
                                      true, false /* run over */};
  EXPECT_EQ(states, expected);
  EXPECT_FALSE(fake::DisplayRequired());
}

// The banner as the program writes it at start: the start time in ctime's form (24
// characters and a newline), then " \n", so the date line is followed by a line of one blank.
TEST_F(Startup, BannersCarryTheStartTimeThenALineOfOneBlank) {
  CloseAfterSleeps(10);
  const std::time_t before = std::time(nullptr);
  EXPECT_EQ(RunZoomscape(), 0);
  const std::time_t after = std::time(nullptr);
  const std::string log = ReadFile(folder.path / "zoomscape.log");
  const std::string console = fake::ConsoleOutput();
  bool found = false;
  for (std::time_t t = before; t <= after && !found; ++t) {
    const std::string when = std::ctime(&t);
    ASSERT_EQ(when.size(), 25u);
    found = log.rfind("zoomscape 2.0b log, " + when + " \n", 0) == 0;
    if (found) {
      EXPECT_EQ(console.rfind("zoomscape log, " + when + " \n", 0), 0u) << console;
    }
  }
  EXPECT_TRUE(found) << log.substr(0, 80);
}

std::vector<std::string> Captions() {
  std::vector<std::string> captions;
  for (const fake::MessageBoxCall& box : fake::MessageBoxes()) captions.push_back(box.caption);
  return captions;
}

// Every way a start can fail: its own box after the guide, no OpenGL set-up or extension
// check without a window and its context, nothing left open, and exit status 1.
TEST_F(Startup, EveryFailedStartShowsItsBoxOnlyAndEndsWithStatusOne) {
  struct Case {
    const char* what;
    void (*fault)();
    const char* caption;
    const char* text;
  };
  const Case cases[] = {
      {"window class refused", [] { fake::SetRegisterClassFails(true); }, "zoomscape",
       "GLwindow::Init() error GENERIC: RegisterClassEx() failed"},
      {"no window", [] { fake::SetCreateWindowFails(true); }, "zoomscape",
       "GLwindow::Windowed() error GENERIC: GLwindow::Create() error GENERIC: "
       "CreateWindowEx() failed"},
      {"fullscreen mode refused",
       [] {
         std::ofstream("zoomscape.config") << "FullScreen YES\n";
         fake::SetChangeDisplayResult(DISP_CHANGE_BADMODE);
       },
       "zoomscape",
       "GLwindow::FullScreen() error GENERIC: GLwindow::SetScreen() error GENERIC: "
       "graphics mode not supported"},
      {"no pixel format", [] { fake::SetSetPixelFormatFails(true); }, "GLwindow",
       "GLwindow::OnCREATE() error GENERIC: GLwindow::Set_PixelFormat() error GENERIC: "
       "SetPixelFormat() failed"},
      {"no OpenGL context", [] { fake::SetCreateContextFails(true); }, "GLwindow",
       "GLwindow::OnCREATE() error GENERIC: wglCreateContext() failure"},
      {"context not made current", [] { fake::SetMakeCurrentFails(true); }, "GLwindow",
       "GLwindow::OnCREATE() error GENERIC: wglMakeCurrent() failure"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    std::filesystem::remove("zoomscape.config");
    c.fault();
    EXPECT_EQ(RunZoomscape(), 1);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Pix Zoomscape, the guide", c.caption}));
    if (fake::MessageBoxes().size() == 2) {
      EXPECT_EQ(fake::MessageBoxes()[1].text, c.text);
    }
    EXPECT_EQ(fake::ConsoleOutput().find("WGL_EXT_swap_control"), std::string::npos)
        << fake::ConsoleOutput();
    EXPECT_EQ(fake::ConsoleOutput().find("wglGetProcAddress"), std::string::npos);
    EXPECT_EQ(zoomer.cycles, 0u);
    EXPECT_EQ(fake::LiveWindows(), 0);
    EXPECT_EQ(fake::LiveContexts(), 0);
    EXPECT_EQ(fake::Calls().back().name, "ChangeDisplaySettings");
  }
}

// A screen-saver hack never waits on a box nobody can answer: each failure is one line on
// standard error and status 1; a failure while the hack is already being ended (the screen
// saver's SIGTERM, the window destroyed as the hack starts) is no failure: no line, status 0.
TEST_F(Startup, AHackShowsNoBoxEverAndWhatFailsWhileItIsEndedIsNoFailure) {
  struct Case {
    const char* what;
    void (*fault)();
    bool endAsked;
    const char* line;  // on standard error; "" for none
    int status;
  };
  const Case cases[] = {
      {"no such window", [] { fake::SetLendsForeignHost(false); }, false,
       "zoomscape: GLwindow::Hosted() error GENERIC: the window to draw into is not there\n", 1},
      {"no pixel format", [] { fake::SetSetPixelFormatFails(true); }, false,
       "zoomscape: GLwindow::OnCREATE() error GENERIC: GLwindow::Set_PixelFormat() error GENERIC: "
       "SetPixelFormat() failed\n", 1},
      {"no OpenGL context", [] { fake::SetCreateContextFails(true); }, false,
       "zoomscape: GLwindow::OnCREATE() error GENERIC: wglCreateContext() failure\n", 1},
      {"no window", [] { fake::SetCreateWindowFails(true); }, false,
       "zoomscape: GLwindow::Hosted() error GENERIC: GLwindow::Create() error GENERIC: CreateWindowEx() failed\n", 1},
      {"no pixel format, the end asked", [] { fake::SetSetPixelFormatFails(true); }, true, "", 0},
      {"no window, the end asked", [] { fake::SetCreateWindowFails(true); }, true, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    fake::SetLendsForeignHost(true);
    c.fault();
    StartOptions options;
    options.hack = true;
    options.noGuide = true;
    options.noLog = true;
    options.hostWindow = 0x200001;
    // As the platform posts it for a request to end that comes before any window.
    if (c.endAsked) PostQuitMessage(0);
    testing::internal::CaptureStderr();
    const int status = RunZoomscape(options);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(err, c.line);
    EXPECT_EQ(Captions(), std::vector<std::string>{});
    EXPECT_EQ(fake::LiveWindows(), 0);
  }
}

TEST_F(Startup, ARebuildThatFailsMidRunEndsWithStatusOne) {
  // A while into the run, fullscreen at a mode the display refuses.
  fake::SetSleepHook([this](DWORD) {
    fake::SetCounter(fake::Counter() + 20000);
    if (++sleeps == 50) {
      fake::SetChangeDisplayResult(DISP_CHANGE_BADMODE);
      PostMessage(glwindow.hWnd, WM_COMMAND, CMD_FULLSCREEN_800, 0);
    }
  });
  EXPECT_EQ(RunZoomscape(), 1);
  EXPECT_EQ(Captions(), (std::vector<std::string>{"Pix Zoomscape, the guide", "zoomscape"}));
  EXPECT_EQ(fake::LiveWindows(), 0);
}

// The options preset what the settings file, the seed and the file names would hold;
// "save settings" writes what is in force, to the file the options named.
TEST_F(Startup, OptionsOverrideTheFileForTheRunAndSaveWritesWhatIsInForce) {
  std::ofstream("my.config") << "Speed 1\nRate 40\nSteer CURVED\nSync VBLANK\nDetail MEDIUM\nMenu NO\n";
  std::vector<std::string> args = {"zoomscape", "--config", "my.config", "--speed", "3",
                                   "--sync", "clock=100", "--windowed", "800x600", "--log",
                                   "run.log", "--no-guide", "--seed", "12345"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  StartOptions options;
  std::string error;
  ASSERT_EQ(ParseCommandLine(static_cast<int>(argv.size()), argv.data(), &options, &error),
            CommandLineOutcome::Run) << error;

  uint32_t firstSeed = 0;
  fake::SetSleepHook([this, &firstSeed](DWORD) {
    fake::SetCounter(fake::Counter() + 20000);
    ++sleeps;
    if (sleeps == 100) {
      firstSeed = picture.seed;
      PostMessage(glwindow.hWnd, WM_COMMAND, CMD_SAVE, 0);
      // A rebuild after the start takes the clock again.
      PostMessage(glwindow.hWnd, WM_COMMAND, CMD_DETAIL_HIGH, 0);
    }
    if (sleeps == 200) fake::CloseWindow();
  });
  const uint32_t before = static_cast<uint32_t>(std::time(nullptr));
  EXPECT_EQ(RunZoomscape(options), 0);
  const uint32_t after = static_cast<uint32_t>(std::time(nullptr));

  for (const fake::MessageBoxCall& box : fake::MessageBoxes())
    EXPECT_NE(box.caption, "Pix Zoomscape, the guide");
  EXPECT_EQ(fake::ConsoleOutput().find("windowed 800x600 \n") != std::string::npos, true);
  EXPECT_EQ(firstSeed, 12345u);
  EXPECT_GE(picture.seed, before);
  EXPECT_LE(picture.seed, after);
  EXPECT_EQ(ReadFile(folder.path / "run.log").rfind("zoomscape 2.0b log, ", 0), 0u);
  EXPECT_FALSE(fs::exists(folder.path / "zoomscape.log"));
  EXPECT_FALSE(fs::exists(folder.path / "zoomscape.config"));
  const std::string saved = ReadFile(folder.path / "my.config");
  const size_t values = saved.find("\nSpeed");
  ASSERT_NE(values, std::string::npos) << saved;
  EXPECT_EQ(saved.substr(values + 1),
            "Speed        3 \n"
            "Rate         100 \n"
            "Steer        CURVED \n"
            "Sync         CLOCK \n"
            "Filter       NEAREST \n"
            "Detail       MEDIUM \n"
            "XRes         800 \n"
            "FullScreen   NO \n"
            "DoubleBuffer YES \n"
            "Menu         NO \n");
}

// The log's statistics are the engine's two lines and a blank line; --frame-times adds the
// times between presents after them.
TEST_F(Startup, TheFrameTimesFollowTheStatisticsOnlyWithTheirOption) {
  for (const bool asked : {false, true}) {
    SCOPED_TRACE(asked ? "--frame-times" : "no option");
    TearDown();
    SetUp();
    sleeps = 0;
    CloseAfterSleeps(3000);
    StartOptions options;
    options.noGuide = true;
    options.frameTimes = asked;
    EXPECT_EQ(RunZoomscape(options), 0);
    const std::string log = ReadFile(folder.path / "zoomscape.log");
    const size_t block = log.find("Zoomer: pix 768x512 \n");
    ASSERT_NE(block, std::string::npos) << log;
    const size_t blank = log.find("\n\n", block);
    ASSERT_NE(blank, std::string::npos) << log;
    const std::string after = log.substr(blank + 2);
    EXPECT_EQ(after.rfind("  presents: ", 0) == 0, asked) << log.substr(block);
  }
}

TEST_F(Startup, NoLogWritesNoFile) {
  CloseAfterSleeps(50);
  StartOptions options;
  options.noLog = true;
  EXPECT_EQ(RunZoomscape(options), 0);
  EXPECT_TRUE(fs::is_empty(folder.path));
  EXPECT_NE(fake::ConsoleOutput().find("zoomscape log, "), std::string::npos);
}

// A run nobody steers opens on a grown picture: the window's own start shows the seed's four
// pixels, an --autopilot run a picture grown six cycles into the centre.
TEST_F(Startup, TheAutopilotOpensOnAGrownPictureAndTheWindowOnTheSeed) {
  for (const bool pilot : {false, true}) {
    SCOPED_TRACE(pilot ? "--autopilot" : "no option");
    ResetShellForTests();
    fake::Reset();
    sleeps = 0;
    size_t lit = 0;
    fake::SetSleepHook([this, &lit](DWORD) {
      fake::SetCounter(fake::Counter() + 20000);
      // The first paced frame: the cycle has begun, `current` is the picture on show.
      if (++sleeps == 1) {
        const size_t size = static_cast<size_t>(picture.width) * picture.height;
        lit = static_cast<size_t>(std::count_if(picture.current, picture.current + size,
                                                [](uint16_t p) { return p != 0; }));
        fake::CloseWindow();
      }
    });
    StartOptions options;
    options.noGuide = true;
    options.autopilot = pilot;
    options.seed = 7;
    EXPECT_EQ(RunZoomscape(options), 0);
    // The autopilot steers: the pointer is the user's, even in the first cycles.
    EXPECT_EQ(fake::CountCalls("SetCursorPos") == 0, pilot);
    if (pilot) {
      // The seed's 2 x 2 pixels, doubled six times each way: 128 x 128 of the picture.
      EXPECT_GE(lit, 128u * 128u / 2);
    } else {
      EXPECT_LE(lit, 4u);
      EXPECT_GE(lit, 1u);
    }
  }
}

// The fixture starts the shell as start-up does, without the command line: whatever an
// earlier run's options set must be gone by then, in any order the tests run.
TEST_F(Startup, NothingOfAnAutopilotRunSteersTheStartAfterIt) {
  CloseAfterSleeps(5);
  StartOptions options;
  options.noGuide = true;
  options.autopilot = true;
  options.seed = 7;
  EXPECT_EQ(RunZoomscape(options), 0);
  TearDown();
  SetUp();
  Start();
  const size_t size = static_cast<size_t>(picture.width) * picture.height;
  // Before the first cycle the build's start picture is `next`, to be shown first.
  const auto lit = std::count_if(picture.next, picture.next + size,
                                 [](uint16_t p) { return p != 0; });
  EXPECT_LE(lit, 4) << "the seed's pixels, not a picture grown for the autopilot";
  while (zoomer.cycles < 3) IdleFrame();
  IdleFrame();
  EXPECT_EQ(zoomer.window.autopilot, nullptr) << "the pointer steers after the first cycles";
}

class StartupWithoutGL : public Startup {
 protected:
  StartupWithoutGL() { wantGL = false; }
};

TEST_F(StartupWithoutGL, MissingPackedPixelsShowsItsBoxAndEndsTheRunWithStatusOne) {
  EXPECT_EQ(RunZoomscape(), 1);
  bool shown = false;
  for (const fake::MessageBoxCall& box : fake::MessageBoxes()) {
    if (box.text != "GL_EXT_packed_pixels not supported") continue;
    shown = true;
    EXPECT_EQ(box.caption, "Zoomscape Error");
    EXPECT_NE(box.owner, nullptr);
  }
  EXPECT_TRUE(shown);
  EXPECT_GE(fake::CountCalls("PostQuitMessage"), 1);
  EXPECT_EQ(fake::LiveWindows(), 0);
}

TEST_F(StartupWithoutGL, AnExceptionStillGivesTheDesktopItsModeBackAndClosesTheLog) {
  std::ofstream("zoomscape.config") << "FullScreen YES\n";
  fake::SetMessageBoxHook([](const fake::MessageBoxCall& box) {
    if (box.caption == "Zoomscape Error") throw std::runtime_error("while fullscreen");
  });
  EXPECT_THROW(RunZoomscape(), std::runtime_error);
  const std::vector<fake::Call>& calls = fake::Calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back().name, "ChangeDisplaySettings");
  EXPECT_EQ(calls.back().args, "null flags=0x0");
  EXPECT_EQ(fake::CurrentMode().width, 1024u);  // the desktop's own mode
  // The log was flushed and closed: everything written so far is in the file.
  EXPECT_NE(ReadFile(folder.path / "zoomscape.log").find("GLwindow::FullScreen 640 x 480, 16 bit @ 0 Hz"),
            std::string::npos);
  EXPECT_EQ(logFile, nullptr);
}

}  // namespace
