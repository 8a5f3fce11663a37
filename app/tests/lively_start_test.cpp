// The lively start of the launcher's options and the keys every run has beside the guide's:
// who steers under "a" and --autopilot idle, --grown-start's grown pictures and their
// flights, F1's box of keys, and the notices of --osd over the frames, against the fake
// platform with a real OpenGL context drawing off-screen.

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/autopilot_switch.h"
#include "app/file_paths.h"
#include "app/flight_recorder.h"
#include "app/menu_resource.h"
#include "app/program.h"
#include "app/screen_notices.h"
#include "app/shell.h"
#include "app/tests/temp_folder.h"
#include "flight/flight_file.h"
#include "osd/notice_layout.h"
#include "osd/notices.h"
#include "platform/fake/fake_control.h"
#include "platform/testgl/offscreen_gl.h"
#include "platform/win32.h"

namespace {

// ---- who steers ----------------------------------------------------------------------------

TEST(AutopilotSwitch, SteersWhileNobodyDoesAndTheKeySwitchesItInEveryRun) {
  struct Step {
    const char* what;
    void (*act)(AutopilotSwitch&);
    double at;     // seconds, when Steers is asked
    bool steers;
  };
  const Step idle[] = {
      {"nobody has moved the pointer", [](AutopilotSwitch&) {}, 0.0, true},
      {"the window opens under a still pointer", [](AutopilotSwitch& s) { s.PointerAt(100, 100, 1.0); }, 1.0, true},
      {"the same place told again", [](AutopilotSwitch& s) { s.PointerAt(100, 100, 2.0); }, 2.0, true},
      {"the program puts the pointer on the centre",
       [](AutopilotSwitch& s) { s.ProgramMoves(320, 240); s.PointerAt(320, 240, 3.0); }, 3.0, true},
      {"the user moves it", [](AutopilotSwitch& s) { s.PointerAt(330, 240, 4.0); }, 4.0, false},
      {"9.9 s later", [](AutopilotSwitch&) {}, 13.9, false},
      {"10 s later", [](AutopilotSwitch&) {}, 14.0, true},
      {"a move takes over again", [](AutopilotSwitch& s) { s.PointerAt(331, 240, 20.0); }, 20.0, false},
      {"the pointer leaves the window", [](AutopilotSwitch& s) { s.PointerLeft(); }, 20.5, true},
      {"it is still outside 10 s later", [](AutopilotSwitch&) {}, 31.0, true},
      {"it comes back in", [](AutopilotSwitch& s) { s.PointerAt(5, 5, 31.0); }, 31.0, false},
      {"and moves inside", [](AutopilotSwitch& s) { s.PointerAt(6, 5, 31.1); }, 31.1, false},
      {"a: off", [](AutopilotSwitch& s) { EXPECT_FALSE(s.Toggle()); }, 40.0, false},
      {"a: on, steering at once", [](AutopilotSwitch& s) { EXPECT_TRUE(s.Toggle()); }, 21.2, true},
      {"until the pointer moves", [](AutopilotSwitch& s) { s.PointerAt(7, 5, 21.3); }, 21.3, false},
      {"a new build: the next place is where it was found",
       [](AutopilotSwitch& s) { s.Toggle(); s.Toggle(); s.Forget(); s.PointerAt(50, 50, 22.0); }, 22.0, true},
  };
  AutopilotSwitch s;
  s.Start(AutopilotStart::Idle);
  EXPECT_TRUE(s.On());
  for (const Step& step : idle) {
    step.act(s);
    EXPECT_EQ(s.Steers(step.at), step.steers) << step.what;
  }

  // --autopilot: on whatever the pointer does, until "a".
  s.Start(AutopilotStart::Always);
  s.PointerAt(1, 1, 0.0);
  s.PointerAt(2, 2, 0.1);
  EXPECT_TRUE(s.Steers(0.1));
  EXPECT_FALSE(s.Toggle());
  EXPECT_FALSE(s.Steers(100.0));

  // A plain run: the pointer steers until "a", then the autopilot, moves or not.
  s.Start(AutopilotStart::Off);
  EXPECT_FALSE(s.On());
  EXPECT_FALSE(s.Steers(0.0));
  EXPECT_TRUE(s.Toggle());
  s.PointerAt(1, 1, 1.0);
  s.PointerAt(2, 2, 1.1);
  EXPECT_TRUE(s.Steers(1.1));
}

// ---- the shell --------------------------------------------------------------------------

class LivelyStart : public ::testing::Test {
 public:
  void SetUp() override {
    fake::Reset();
    ClearResources();
    ResetShellForTests();
    fake::SetSleepAdvance(100000);
    gl = std::make_unique<OffscreenGL>(1024, 768);
  }

  void TearDown() override {
    StopFlightRecording();
    ResetShellForTests();
    gl.reset();
  }

  void Start(const StartOptions& options, Settings s = Settings{}) {
    ASSERT_TRUE(gl->ok()) << gl->failure();
    ResetLivelyStart(options);
    ASSERT_TRUE(RegisterMenuResources());
    ASSERT_TRUE(glwindow.Init(WndProc, "zoomscape", nullptr, nullptr));
    shell.settings = s;
    ASSERT_TRUE(SetDisplayMode(shell.settings));
    ASSERT_TRUE(CreateZoomer(shell.settings));
    Pump();
    hWnd = glwindow.hWnd;
  }

  void Pump() {
    MSG msg{};
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) continue;
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }

  void Choose(UINT command) {
    fake::SetPopupMenuAnswer(command);
    fake::RightClick(100, 50);
    Pump();
  }

  void MoveTo(int x, int y) {
    fake::PostInput(hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    POINT origin{0, 0};
    ClientToScreen(hWnd, &origin);
    fake::SetCursor(origin.x + x, origin.y + y);
    Pump();
  }

  // Frames up to the next cycle start and that start's frame; whether the autopilot steered
  // it, and the focus it chose.
  bool NextCycleStart(int32_t* focusX = nullptr, int32_t* focusY = nullptr) {
    const uint32_t cycle = zoomer.cycles;
    while (zoomer.cycles == cycle) IdleFrame();
    if (focusX) *focusX = picture.focusX;
    if (focusY) *focusY = picture.focusY;
    return zoomer.window.autopilot != nullptr;
  }

  void Wait(double seconds) { fake::SetCounter(fake::Counter() + static_cast<LONGLONG>(seconds * 1e7)); }

  size_t LitPixelsShown() const {
    const uint16_t* shown = zoomer.ShownPicture();
    const size_t size = static_cast<size_t>(picture.width) * picture.height;
    return static_cast<size_t>(std::count_if(shown, shown + size, [](uint16_t p) { return p != 0; }));
  }

  std::unique_ptr<OffscreenGL> gl;
  HWND hWnd = nullptr;
  TempFolder folder;
};

StartOptions Idle() {
  StartOptions o;
  o.autopilot = o.autopilotIdle = true;
  return o;
}

TEST_F(LivelyStart, TheIdleAutopilotGivesWayTheMomentThePointerMovesInside) {
  Settings s;
  s.Speed = 4;  // short cycles
  Start(Idle(), s);
  // The window opens under the pointer: no move yet.
  MoveTo(400, 200);
  for (int cycle = 0; cycle < 3; ++cycle) EXPECT_FALSE(NextCycleStart()) << "the centre's cycle " << cycle;
  int32_t fx = 0, fy = 0;
  EXPECT_TRUE(NextCycleStart(&fx, &fy)) << "nobody has moved the pointer";
  // The menu's command puts the pointer back on the click: no move of the user's.
  Choose(CMD_FILTER_LINEAR);
  POINT back{100, 50};
  fake::PostInput(hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(back.x, back.y));
  Pump();
  EXPECT_TRUE(NextCycleStart()) << "after the menu";
  // The user moves: the next cycle follows the pointer, (401, 200) of 640 x 480.
  MoveTo(401, 200);
  ASSERT_FALSE(NextCycleStart(&fx, &fy));
  EXPECT_EQ(fx, 289);  // (2 x 401 / 640 - 1 + 0.5) x 384
  EXPECT_EQ(fy, 170);  // (1 - 2 x 200 / 480 + 0.5) x 256
  // The frames of a cycle take a second or two of the fake clock.
  Wait(5.0);
  EXPECT_FALSE(NextCycleStart()) << "some 6 s after the move";
  Wait(5.0);
  EXPECT_TRUE(NextCycleStart()) << "more than 10 s after the move";
  MoveTo(402, 200);
  EXPECT_FALSE(NextCycleStart()) << "a move takes over";
  fake::PostInput(hWnd, WM_MOUSELEAVE, 0, 0);
  Pump();
  EXPECT_TRUE(NextCycleStart()) << "the pointer left the window";
}

TEST_F(LivelyStart, TheAKeySwitchesTheAutopilotInAPlainRunAndOnlyTheLowerCase) {
  Settings s;
  s.Speed = 4;
  Start(StartOptions{}, s);
  MoveTo(400, 200);
  for (int cycle = 0; cycle < 4; ++cycle) NextCycleStart();
  EXPECT_FALSE(NextCycleStart());
  fake::TypeChar('A');
  Pump();
  EXPECT_FALSE(NextCycleStart());
  fake::TypeChar('a');
  Pump();
  EXPECT_TRUE(NextCycleStart());
  MoveTo(300, 300);
  EXPECT_TRUE(NextCycleStart()) << "switched on, it steers whatever the pointer does";
  fake::TypeChar('a');
  Pump();
  EXPECT_FALSE(NextCycleStart());
}

// Every build of a --grown-start run opens on a grown picture, the first and every rebuild
// the menu asks for; the flight says so, for a replay to grow it alike.
TEST_F(LivelyStart, GrownStartGrowsEveryBuildAndTheFlightRecordsIt) {
  for (const bool grown : {false, true}) {
    SCOPED_TRACE(grown ? "--grown-start" : "no option");
    TearDown();
    SetUp();
    std::string error;
    const std::string path = (folder.path / (grown ? "grown.flight" : "plain.flight")).string();
    ASSERT_TRUE(StartFlightRecording(path, &error)) << error;
    StartOptions options;
    options.grownStart = grown;
    options.seed = 7;
    Start(options);
    for (const UINT rebuild : {0u, static_cast<UINT>(CMD_WINDOWED_800), static_cast<UINT>(CMD_FULLSCREEN_640),
                               static_cast<UINT>(CMD_DETAIL_MEDIUM)}) {
      SCOPED_TRACE("build by " + std::to_string(rebuild));
      if (rebuild != 0) Choose(rebuild);
      ASSERT_TRUE(zoomer.Built());
      if (grown) {
        // The seed's 2 x 2 pixels doubled until they cover the whole picture. A rebuild's
        // seed is the clock's, and some pictures keep dark specks of their own: at most a
        // tenth of the picture may be black, as on the screen after the start.
        const size_t size = static_cast<size_t>(picture.width) * picture.height;
        EXPECT_GE(LitPixelsShown(), size * 9 / 10);
      } else {
        EXPECT_LE(LitPixelsShown(), 4u);
      }
      IdleFrame();
    }
    StopFlightRecording();
    std::ifstream in(path);
    Flight flight;
    ASSERT_TRUE(ReadFlight(in, &flight, &error)) << error;
    ASSERT_EQ(flight.segments.size(), 4u);
    // 768 x 512, 1024 x 768 (detail medium): 2^10 covers the larger side.
    for (const FlightSegment& segment : flight.segments) EXPECT_EQ(segment.grown, grown ? 10u : 0u);
  }
  // The high detail's 1280 needs one more.
  EXPECT_EQ(Zoomer::FilledStartCycles(1280, 1024), 11u);
  EXPECT_EQ(Zoomer::FilledStartCycles(768, 512), 10u);
  EXPECT_EQ(Zoomer::FilledStartCycles(1024, 768), 10u);
  EXPECT_EQ(Zoomer::FilledStartCycles(16, 16), 4u);
}

TEST_F(LivelyStart, F1ShowsEveryKeyInABoxOwnedByTheWindow) {
  Start(StartOptions{});
  fake::KeyDown(VK_F1);
  Pump();
  ASSERT_EQ(fake::MessageBoxes().size(), 1u);
  const fake::MessageBoxCall& box = fake::MessageBoxes().back();
  EXPECT_EQ(box.owner, hWnd);
  EXPECT_EQ(box.caption, "Pix Zoomscape, the keys");
  EXPECT_EQ(box.text,
            "keep the cursor over the area you want to move to \n\n"
            " right click to display menu \n\n"
            " press [up arrow] to speed up, [down arrow] to slow down \n"
            " press [p] to toggle pause \n"
            " press [s] to move one step while paused \n"
            " press [a] to switch the autopilot on or off \n"
            " press [F1] to show these keys \n"
            " press [F11] to fill the screen, and again to go back \n"
            " press [F12] to save the frame on screen as a picture \n"
            " press [Shift+F12] to save the whole picture \n"
            " press [Escape] to exit \n\n");
}

// ---- notices ---------------------------------------------------------------------------------

// The frame on the off-screen surface, rows from the top, RGB.
std::vector<unsigned char> FrameRgb(int width, int height) {
  std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  std::vector<unsigned char> rgb;
  for (int y = height - 1; y >= 0; --y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c) rgb.push_back(rgba[(static_cast<size_t>(y) * width + x) * 4 + c]);
  return rgb;
}

// How many of the notice's lit pixels are white in the frame.
size_t WhiteLetterPixels(const std::vector<unsigned char>& rgb, const NoticeLayout& layout, int width) {
  size_t white = 0;
  for (const NoticeRect& r : layout.pixels) {
    const size_t at = (static_cast<size_t>(r.y) * width + r.x) * 3;
    white += rgb[at] == 255 && rgb[at + 1] == 255 && rgb[at + 2] == 255;
  }
  return white;
}

TEST_F(LivelyStart, NoticesSayWhatEachKeyAndCommandDidOnlyWithTheOption) {
  struct Action {
    const char* what;
    void (*act)(LivelyStart&);
    std::string expected;  // the notice; a path follows where it ends in a line feed
  };
  const std::vector<Action> actions = {
      {"up", [](LivelyStart&) { fake::KeyDown(VK_UP); }, "speed 3 of 4"},
      {"up again", [](LivelyStart&) { fake::KeyDown(VK_UP); }, "fastest"},
      {"menu slower", [](LivelyStart& t) { t.Choose(CMD_SLOWER); }, "speed 3 of 4"},
      {"down twice", [](LivelyStart&) { fake::KeyDown(VK_DOWN); fake::KeyDown(VK_DOWN); }, "slowest"},
      {"p", [](LivelyStart&) { fake::TypeChar('p'); }, "paused"},
      {"p again", [](LivelyStart&) { fake::TypeChar('p'); }, "going on"},
      {"a", [](LivelyStart&) { fake::TypeChar('a'); }, "autopilot on"},
      {"a again", [](LivelyStart&) { fake::TypeChar('a'); }, "autopilot off"},
      {"the top-left pixel", [](LivelyStart&) { fake::LeftClick(0, 0); },
       "menu off\nclick the top-left corner to turn it on"},
      {"the top-left pixel again", [](LivelyStart&) { fake::LeftClick(0, 0); }, "menu on"},
      {"save settings", [](LivelyStart& t) { t.Choose(CMD_SAVE); }, "settings saved\n"},
      {"F12", [](LivelyStart&) { fake::KeyDown(VK_F12); }, "screenshot saved\n"},
  };
  for (const bool osd : {false, true}) {
    SCOPED_TRACE(osd ? "--osd" : "no option");
    TearDown();
    SetUp();
    StartOptions options;
    options.osd = osd;
    shell.filePaths.config = (folder.path / "zoomscape.config").string();
    shell.filePaths.shots = folder.path.string();
    Start(options);
    EXPECT_EQ(static_cast<bool>(zoomer.window.overlay), osd);
    IdleFrame();
    EXPECT_EQ(ScreenNoticeText(), osd ? kHintText : "") << "the hint from the first frame on";
    for (const Action& a : actions) {
      a.act(*this);
      Pump();
      const std::string text = ScreenNoticeText();
      if (!osd) {
        EXPECT_EQ(text, "") << a.what;
      } else if (a.expected.back() == '\n') {
        EXPECT_EQ(text.substr(0, a.expected.size()), a.expected) << a.what;
        EXPECT_EQ(text.substr(a.expected.size(), folder.path.string().size()), folder.path.string()) << a.what;
      } else {
        EXPECT_EQ(text, a.expected) << a.what;
      }
    }
  }
}

TEST_F(LivelyStart, EveryStartPutsTheNoticesOfTheRunBeforeBack) {
  StartOptions options;
  options.osd = true;
  Start(options);
  IdleFrame();
  fake::KeyDown(VK_UP);
  Pump();
  IdleFrame();
  ASSERT_EQ(ScreenNoticeText(), "speed 3 of 4");
  ResetRunState();
  EXPECT_FALSE(ScreenNoticesShown());
  EXPECT_EQ(ScreenNoticeText(), "");
  EXPECT_FALSE(RedrawStillFrameForNotice()) << "no notice drawn, none to take away";
  // The next run with --osd opens with the hint, not with the notice of the run before.
  ResetLivelyStart(options);
  EXPECT_EQ(ScreenNoticeText(), "") << "the hint waits for the first frame";
  IdleFrame();
  EXPECT_EQ(ScreenNoticeText(), kHintText);
}

TEST_F(LivelyStart, ANoticeIsDrawnOverTheFrameAndOverTheStillPictureWhilePausedButNeverShot) {
  StartOptions options;
  options.osd = true;
  shell.filePaths.shots = folder.path.string();
  Start(options);
  IdleFrame();
  fake::KeyDown(VK_UP);
  Pump();
  IdleFrame();
  const NoticeLayout layout = LayoutNotice("speed 3 of 4", 640, 480);
  ASSERT_EQ(layout.unit, 2);
  EXPECT_EQ(WhiteLetterPixels(FrameRgb(640, 480), layout, 640), layout.pixels.size());

  // Paused, the still picture is drawn again with the notice, then once more without it.
  fake::TypeChar('p');
  Pump();
  ASSERT_FALSE(glwindow.active);
  EXPECT_TRUE(RedrawStillFrameForNotice());
  const NoticeLayout paused = LayoutNotice("paused", 640, 480);
  EXPECT_EQ(WhiteLetterPixels(FrameRgb(640, 480), paused, 640), paused.pixels.size());
  Wait(1.6);
  EXPECT_TRUE(RedrawStillFrameForNotice()) << "once more, to take the notice away";
  EXPECT_LT(WhiteLetterPixels(FrameRgb(640, 480), paused, 640), paused.pixels.size() / 2);
  EXPECT_FALSE(RedrawStillFrameForNotice()) << "nothing left to draw: the loop may sleep";

  // A screenshot draws the picture again, without the notice on screen.
  fake::KeyDown(VK_UP);
  Pump();
  fake::KeyDown(VK_F12);
  Pump();
  ASSERT_EQ(ScreenNoticeText().rfind("screenshot saved\n", 0), 0u) << ScreenNoticeText();
  EXPECT_LT(WhiteLetterPixels(FrameRgb(640, 480), layout, 640), layout.pixels.size() / 2)
      << "the buffer the shot was read from";
}

}  // namespace
