// The window's states and mode switches on the scripted platform.

#include <functional>
#include <vector>

#include "glwindow/tests/fake_fixture.h"

namespace glwindow_test {
namespace {

constexpr DWORD kWindowed = WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN;
constexpr DWORD kFull = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
// This has to match the mode the scripted platform starts with, because the tests below use it as
// the state to which the display must return.
const fake::Mode kDesktop{1024, 768, 16, 75};

// The refresh rate counts as well, so a display left at the right size but another rate is seen as
// different.
bool SameMode(const fake::Mode& a, const fake::Mode& b) {
  return a.width == b.width && a.height == b.height && a.bits == b.bits && a.frequency == b.frequency;
}

std::string ModeText(const fake::Mode& m) {
  return std::to_string(m.width) + "x" + std::to_string(m.height) + "x" + std::to_string(m.bits) + "@" +
         std::to_string(m.frequency);
}

using ModesTest = FakeWindowTest;

TEST_F(ModesTest, ConstructionReadsTheDesktopAndStartsEmpty) {
  // The fixture has already built a window against the default desktop. A second object, built
  // after the mode is changed, shows that the values are read at construction.
  fake::Reset();
  fake::SetDesktopMode({1280, 1024, 32, 60});
  GLwindow fresh;
  const ScreenMode expected{1280, 1024, 32, 60};
  EXPECT_EQ(fresh.desktop, expected);
  EXPECT_EQ(fresh.screen, expected);
  EXPECT_EQ(fresh.hWnd, nullptr);
  EXPECT_EQ(fresh.hDC, nullptr);
  EXPECT_EQ(fresh.hRC, nullptr);
  EXPECT_EQ(fresh.hPalette, nullptr);
  EXPECT_FALSE(fresh.active || fresh.fullScreen || fresh.destroying);
  EXPECT_EQ(fresh.log, nullptr);
  EXPECT_FALSE(fresh.pfdRequest.has_value());
  EXPECT_TRUE(fresh.screenModes.empty());
  EXPECT_STREQ(fresh.className, "GLwindow");
  EXPECT_EQ(fresh.title, "GLwindow");
}

// One walk through every state and every way between them.
TEST_F(ModesTest, StateTable) {
  InitWindow();
  // A width of -1 means that the step does not check the size, and the styles are compared just
  // for steps that expect a window. The display mode is compared for all steps, those without a
  // window included.
  struct Step {
    const char* name;
    std::function<bool(GLwindow&)> action;
    bool window;
    bool fullScreen;
    bool active;
    DWORD style;
    DWORD exStyle;
    fake::Mode display;
    int width, height;
  };
  // The steps form a chain: each starts from the state the one before it left, so adding or moving
  // a step changes what the later ones test. The fullscreen steps ask for 0 Hz and expect 75, the
  // rate the display already runs at.
  const std::vector<Step> steps = {
      {"windowed", [](GLwindow& w) { return w.Windowed(640, 480); }, true, false, true, kWindowed, 0,
       kDesktop, 640, 480},
      {"windowed again, resized", [](GLwindow& w) { return w.Windowed(800, 600); }, true, false, true,
       kWindowed, 0, kDesktop, 800, 600},
      {"fullscreen", [](GLwindow& w) { return w.FullScreen({800, 600, 16, 0}); }, true, true, true, kFull,
       WS_EX_TOPMOST, {800, 600, 16, 75}, 800, 600},
      {"fullscreen inactive",
       [](GLwindow&) {
         // The state changes when the messages are handled, so the queue is pumped before the
         // checks. While inactive, the window stays marked as fullscreen although the desktop mode
         // is back, and that mark is what lets the next activation restore the mode.
         fake::Deactivate();
         Pump();
         return true;
       },
       true, true, false, WS_MINIMIZE | WS_VISIBLE | WS_CLIPCHILDREN, 0, kDesktop, -1, -1},
      {"fullscreen again on activation",
       [](GLwindow&) {
         fake::Activate();
         Pump();
         return true;
       },
       true, true, true, kFull, WS_EX_TOPMOST, {800, 600, 16, 75}, -1, -1},
      {"fullscreen to fullscreen", [](GLwindow& w) { return w.FullScreen({640, 480, 16, 0}); }, true, true,
       true, kFull, WS_EX_TOPMOST, {640, 480, 16, 75}, 640, 480},
      {"fullscreen to windowed", [](GLwindow& w) { return w.Windowed(1024, 768); }, true, false, true,
       kWindowed, 0, kDesktop, 1024, 768},
      {"no window",
       [](GLwindow& w) {
         w.Destroy();
         return true;
       },
       false, false, false, 0, 0, kDesktop, -1, -1},
      {"windowed from no window", [](GLwindow& w) { return w.Windowed(640, 480); }, true, false, true,
       kWindowed, 0, kDesktop, 640, 480},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    // A failed action ends the test at once, since the later steps would start from the wrong
    // state.
    ASSERT_TRUE(step.action(*window)) << RecordText();
    EXPECT_EQ(window->hWnd != nullptr, step.window);
    EXPECT_EQ(fake::LiveWindows(), step.window ? 1 : 0);
    EXPECT_EQ(window->fullScreen, step.fullScreen);
    EXPECT_EQ(window->active, step.active);
    EXPECT_TRUE(SameMode(fake::CurrentMode(), step.display))
        << "expected " << ModeText(step.display) << ", got " << ModeText(fake::CurrentMode());
    if (step.window) {
      const fake::WindowState state = fake::GetWindowState(window->hWnd);
      EXPECT_EQ(state.style, step.style) << std::hex << state.style;
      EXPECT_EQ(state.exStyle, step.exStyle);
      // Some steps replace the window, so the stored handle must be that of the window now in
      // existence and not of an earlier one.
      EXPECT_EQ(window->hWnd, fake::CurrentWindow());
      EXPECT_NE(window->hRC, nullptr);
    }
    if (step.width >= 0) {
      EXPECT_EQ(window->width, step.width);
      EXPECT_EQ(window->height, step.height);
    }
  }
}

TEST_F(ModesTest, LosingActivationInFullscreenMinimisesAndGivesBackTheDesktop) {
  InitWindow();
  ASSERT_TRUE(window->FullScreen({640, 480, 16, 0}));
  fake::ClearCalls();
  fake::Deactivate();
  Pump();
  EXPECT_TRUE(fake::GetWindowState(window->hWnd).minimized);
  EXPECT_FALSE(window->active);
  // Minimising must happen once, even though it takes place while the activation messages are
  // still being handled.
  EXPECT_EQ(fake::CountCalls("ShowWindow"), 1);
  EXPECT_TRUE(SameMode(fake::CurrentMode(), kDesktop));
  fake::ClearCalls();
  fake::Activate();
  Pump();
  // The stored mode comes back, without its refresh rate being asked for.
  bool reapplied = false;
  // The fields value 0x1c0000 is depth 0x40000, width 0x80000 and height 0x100000. Flag 0x4 is
  // CDS_FULLSCREEN, which makes the change temporary.
  for (const fake::Call& c : fake::Calls())
    if (c.name == "ChangeDisplaySettings" && c.args == "640x480x16 fields=0x1c0000 flags=0x4") reapplied = true;
  EXPECT_TRUE(reapplied);
  EXPECT_TRUE(window->active);
}

TEST_F(ModesTest, WindowedOnAWindowedWindowOnlyResizesIt) {
  InitWindow();
  ASSERT_TRUE(window->Windowed(640, 480));
  const HWND first = window->hWnd;
  const HGLRC context = window->hRC;
  PIXELFORMATDESCRIPTOR changed{};
  changed.nSize = sizeof changed;
  changed.nVersion = 1;
  changed.cColorBits = 16;
  // The new request is stored but has no effect yet. A resize keeps the window with its pixel
  // format and context, so the request waits until a window is next made.
  window->SetPixelFormatRequest(&changed);
  fake::ClearCalls();
  ASSERT_TRUE(window->Windowed(1024, 768));
  EXPECT_EQ(window->hWnd, first);
  EXPECT_EQ(window->hRC, context);
  EXPECT_EQ(fake::CountCalls("CreateWindowEx"), 0);
  EXPECT_EQ(fake::CountCalls("ChoosePixelFormat"), 0);
  EXPECT_EQ(fake::CountCalls("SetPixelFormat"), 0);
  EXPECT_EQ(fake::CountCalls("wglCreateContext"), 0);
  ASSERT_EQ(fake::CountCalls("MoveWindow"), 1);
  for (const fake::Call& c : fake::Calls()) {
    if (c.name == "MoveWindow") {
      // The call takes the outer size. The frame adds 8 on the left and right and 31 above and 8
      // below, so a client area of 1024 x 768 needs 1040 x 807.
      EXPECT_EQ(c.args, "0,0 1040x807");
    }
  }
  EXPECT_EQ(window->width, 1024);
  EXPECT_EQ(window->height, 768);
}

TEST_F(ModesTest, WindowsStartAtTheTopLeftWithTheClientSizeAsked) {
  InitWindow();
  ASSERT_TRUE(window->Windowed(640, 480));
  fake::WindowState state = fake::GetWindowState(window->hWnd);
  EXPECT_EQ(state.outer.left, 0);
  EXPECT_EQ(state.outer.top, 0);
  EXPECT_EQ(state.client.right - state.client.left, 640);
  EXPECT_EQ(state.client.bottom - state.client.top, 480);
  EXPECT_EQ(state.className, "GLwindow");
  EXPECT_EQ(state.title, "zoomscape");
  // The stored position is that of the client area, not of the frame: with the outer corner at 0,0
  // it lies 8 to the right and 31 down.
  EXPECT_EQ(window->x, 8);
  EXPECT_EQ(window->y, 31);
  ASSERT_TRUE(window->FullScreen({800, 600, 16, 0}));
  state = fake::GetWindowState(window->hWnd);
  EXPECT_EQ(state.outer.left, 0);
  EXPECT_EQ(state.outer.top, 0);
  // A popup has no frame, so the outer rectangle is exactly the size of the mode and nothing is
  // added to it.
  EXPECT_EQ(state.outer.right, 800);
  EXPECT_EQ(state.outer.bottom, 600);
}

TEST_F(ModesTest, FullScreenLogsTheModeAndSetScreenKeepsTheUnaskedFrequency) {
  AttachLog();
  InitWindow();
  ASSERT_TRUE(window->FullScreen({800, 600, 16, 85}));
  // Searching backwards from position 0 can match only at the very start, so this checks that the
  // log begins with the line.
  EXPECT_EQ(log.Text().rfind("GLwindow::FullScreen 800 x 600, 16 bit @ 85 Hz \n\n", 0), 0u) << log.Text();
  const ScreenMode expected{800, 600, 16, 85};
  // The stored mode repeats what was asked for, 85 Hz, while the display keeps running at 75. The
  // stored rate is therefore no proof of the rate in force.
  EXPECT_EQ(window->screen, expected);
  // The display was not asked for a refresh rate.
  EXPECT_EQ(fake::CurrentMode().frequency, 75u);
}

// A display that does not offer the size asked for sets the closest one it has: that one
// is in force, and the log says which it is. A depth alone that differs is not reported.
TEST_F(ModesTest, ASizeSetInsteadOfTheOneAskedForIsInForceAndLogged) {
  struct Case {
    fake::Mode setInstead;
    ScreenMode inForce;
    const char* line;  // after the FullScreen line; "" for none
  };
  // A different size replaces the stored mode completely, with its depth and rate. In the last
  // case 24 bit is set instead of 16 at the same size, and the stored mode stays as it was asked
  // for, 0 Hz included.
  const Case cases[] = {
      {{1280, 1024, 32, 60}, {1280, 1024, 32, 60},
       "GLwindow::SetScreen 800 x 600, 16 bit not offered: 1280 x 1024, 32 bit @ 60 Hz set instead \n\n"},
      {{640, 480, 24, 75}, {640, 480, 24, 75},
       "GLwindow::SetScreen 800 x 600, 16 bit not offered: 640 x 480, 24 bit @ 75 Hz set instead \n\n"},
      {{800, 600, 24, 60}, {800, 600, 16, 0}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ModeText(c.setInstead));
    // Tearing down and setting up by hand gives each case a new window and platform within the
    // single test.
    TearDown();
    SetUp();
    AttachLog();
    InitWindow();
    fake::SetModeSetInstead(c.setInstead);
    const size_t from = log.Text().size();  // the log outlives the cases
    ASSERT_TRUE(window->FullScreen({800, 600, 16, 0}));
    EXPECT_EQ(window->screen, c.inForce);
    const std::string text = log.Text().substr(from);
    const std::string asked = "GLwindow::FullScreen 800 x 600, 16 bit @ 0 Hz \n\n";
    EXPECT_EQ(text.rfind(asked + c.line, 0), 0u) << text;
    // Activation re-applies the mode in force: nothing more to report.
    window->OnACTIVATEAPP(window->hWnd, 0, 0);
    window->OnACTIVATEAPP(window->hWnd, 1, 0);
    EXPECT_EQ(window->screen, c.inForce);
    // The lines already checked are cut off first, as the search would otherwise find the first
    // report and fail.
    const std::string after = log.Text().substr(from + asked.size() + std::string(c.line).size());
    EXPECT_EQ(after.find("not offered"), std::string::npos) << after;
  }
}

TEST_F(ModesTest, SetScreenWithoutBitsChangesOnlyTheResolution) {
  fake::ClearCalls();
  // No window has been made at this point: the mode can be changed without one.
  ASSERT_TRUE(window->SetScreen({640, 480, 0, 0}));
  ASSERT_EQ(fake::Calls().size(), 1u);
  // 0x180000 is width and height without the depth bit, so the zero is not taken as a depth and
  // the display stays at 16 bit.
  EXPECT_EQ(fake::Calls()[0].args, "640x480x0 fields=0x180000 flags=0x4");
  EXPECT_TRUE(SameMode(fake::CurrentMode(), {640, 480, 16, 75}));
}

TEST_F(ModesTest, SetScreenFailureMessages) {
  struct Case {
    LONG result;
    const char* message;
  };
  // The last two cases cover codes without a text of their own: a known one that is not told apart
  // and a number that is no defined result.
  const Case cases[] = {
      {DISP_CHANGE_RESTART, "computer must be restarted"},
      {DISP_CHANGE_BADFLAGS, "invalid set of flags"},
      {DISP_CHANGE_NOTUPDATED, "unable to update registry"},
      {DISP_CHANGE_BADMODE, "graphics mode not supported"},
      {DISP_CHANGE_FAILED, "failed to set graphics mode"},
      {DISP_CHANGE_BADPARAM, "unknown error"},
      {-77, "unknown error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    fake::SetChangeDisplayResult(c.result);
    fake::ClearCalls();
    // A failed change must leave the stored mode alone, or a later activation would try to apply
    // the mode that was refused.
    const ScreenMode before = window->screen;
    EXPECT_FALSE(window->SetScreen({640, 480, 16, 60}));
    EXPECT_EQ(RecordText(), std::string("GLwindow::SetScreen() error GENERIC: ") + c.message);
    EXPECT_EQ(window->screen, before);
    // The display goes back to the desktop's mode.
    ASSERT_EQ(fake::Calls().size(), 2u);
    // A null mode with no flags makes Windows return to the mode kept in the registry. It is the
    // second call, straight after the refused one.
    EXPECT_EQ(fake::Calls()[1].args, "null flags=0x0");
  }
}

TEST_F(ModesTest, FullScreenFailuresNestTheInnerLineInTheRecordAndTheLog) {
  AttachLog();
  InitWindow();
  ASSERT_TRUE(window->Windowed(640, 480));
  // The failure is scripted after the first window exists, so the test also shows what becomes of
  // a window that was working.
  fake::SetChangeDisplayResult(DISP_CHANGE_BADMODE);
  EXPECT_FALSE(window->FullScreen({1024, 768, 16, 0}));
  const std::string inner = "GLwindow::SetScreen() error GENERIC: graphics mode not supported";
  // Each level puts its own name in front of the text it received. The record holds just the
  // finished text, while the log gets a line from each level, the inner one first.
  const std::string outer = "GLwindow::FullScreen() error GENERIC: " + inner;
  EXPECT_EQ(RecordText(), outer);
  EXPECT_NE(log.Text().find("GLwindow::FullScreen 1024 x 768, 16 bit @ 0 Hz \n\n" + inner + " \n" + outer +
                            " \n"),
            std::string::npos)
      << log.Text();
  // The old window went first; fullScreen keeps its old value.
  EXPECT_EQ(window->hWnd, nullptr);
  EXPECT_EQ(fake::LiveWindows(), 0);
  // The flag changes only once the mode has been set, so it is still false from the windowed
  // state. The caller is left without any window and has to make one again.
  EXPECT_FALSE(window->fullScreen);
}

TEST_F(ModesTest, FullScreenWindowCreationFailureLeavesTheModeAndTheFlag) {
  AttachLog();
  InitWindow();
  // The mode is set before the window is created, so this failure strikes when the display has
  // already changed.
  fake::SetCreateWindowFails(true);
  EXPECT_FALSE(window->FullScreen({800, 600, 16, 0}));
  const std::string inner = "GLwindow::Create() error GENERIC: CreateWindowEx() failed";
  EXPECT_EQ(RecordText(), "GLwindow::FullScreen() error GENERIC: " + inner);
  EXPECT_NE(log.Text().find(inner + " \nGLwindow::FullScreen() error GENERIC: " + inner + " \n"), std::string::npos);
  // The flag has to stay true because the display is still in the fullscreen mode. It tells a
  // later Windowed call that there is a mode to give back, as the next test shows.
  EXPECT_TRUE(window->fullScreen);
  EXPECT_TRUE(SameMode(fake::CurrentMode(), {800, 600, 16, 75}));
}

TEST_F(ModesTest, WindowedAfterFailedFullScreenRestoresTheDesktopBeforeCreating) {
  InitWindow();
  fake::SetCreateWindowFails(true);
  ASSERT_FALSE(window->FullScreen({800, 600, 16, 0}));
  fake::SetCreateWindowFails(false);
  fake::ClearCalls();
  ASSERT_TRUE(window->Windowed(640, 480));
  const std::vector<std::string> names = fake::CallNames();
  // The names stand in the same order as the recorded calls, so a position found here also serves
  // as an index into the calls.
  const auto restore = std::find(names.begin(), names.end(), "ChangeDisplaySettings");
  const auto create = std::find(names.begin(), names.end(), "CreateWindowEx");
  ASSERT_NE(restore, names.end());
  ASSERT_NE(create, names.end());
  // The desktop mode has to be back before the new window is created, so that the window is made
  // for the display it will stay on.
  EXPECT_LT(restore, create);
  EXPECT_EQ(fake::Calls()[restore - names.begin()].args, "null flags=0x0");
  EXPECT_FALSE(window->fullScreen);
  EXPECT_TRUE(SameMode(fake::CurrentMode(), kDesktop));
  EXPECT_EQ(fake::GetWindowState(window->hWnd).style, kWindowed);
}

TEST_F(ModesTest, WindowedCreationFailureNestsTheCreateLine) {
  AttachLog();
  InitWindow();
  fake::SetCreateWindowFails(true);
  EXPECT_FALSE(window->Windowed(640, 480));
  EXPECT_EQ(RecordText(),
            "GLwindow::Windowed() error GENERIC: GLwindow::Create() error GENERIC: CreateWindowEx() failed");
  // The line with the requested size is written before anything is tried, so the log shows the
  // request even when it fails.
  EXPECT_EQ(log.Text().rfind("GLwindow::Windowed 640 x 480 \n\n", 0), 0u);
}

TEST_F(ModesTest, InitRegistersTheClassOrReportsTheFailure) {
  ASSERT_TRUE(window->Init(ForwardingProc, "zoomscape", nullptr, nullptr));
  EXPECT_EQ(window->wndProc, &ForwardingProc);
  EXPECT_EQ(window->title, "zoomscape");
  fake::Reset();
  GLwindow second;
  // The failure is scripted after the reset, which returns the platform to its starting state.
  fake::SetRegisterClassFails(true);
  EXPECT_FALSE(second.Init(ForwardingProc, "other", nullptr, nullptr));
  EXPECT_EQ(RecordText(), "GLwindow::Init() error GENERIC: RegisterClassEx() failed");
  // The procedure is stored only when the class could be registered, while the title is taken over
  // in either case. A null procedure thus marks a window that is not ready.
  EXPECT_EQ(second.wndProc, nullptr);
  EXPECT_EQ(second.title, "other");
}

TEST_F(ModesTest, TitleBeforeTheWindowIsTheCaptionAndNullKeepsIt) {
  InitWindow();
  // Without a window the text is simply stored, replacing the one given to Init, and it becomes
  // the caption at creation. Once a window exists, the caption changes at once.
  window->SetTitle("first");
  window->SetTitle(nullptr);
  EXPECT_EQ(window->title, "first");
  ASSERT_TRUE(window->Windowed(640, 480));
  EXPECT_EQ(fake::GetWindowState(window->hWnd).title, "first");
  window->SetTitle("second");
  EXPECT_EQ(fake::GetWindowState(window->hWnd).title, "second");
}

TEST_F(ModesTest, ActivationFollowsTheWordParameter) {
  InitWindow();
  ASSERT_TRUE(window->Windowed(640, 480));
  struct Case {
    WPARAM wParam;
    bool active;
  };
  // The low word says how the window is activated and the high word whether it is minimised. The
  // window counts as active only if the low word is not zero and the high word is: WA_ACTIVE with
  // a high word of 1 gives inactive.
  const Case cases[] = {
      {MAKEWPARAM(WA_ACTIVE, 0), true},      {MAKEWPARAM(WA_CLICKACTIVE, 0), true},
      {MAKEWPARAM(WA_INACTIVE, 0), false},   {MAKEWPARAM(WA_ACTIVE, 1), false},
      {MAKEWPARAM(WA_CLICKACTIVE, 1), false}, {MAKEWPARAM(WA_INACTIVE, 1), false},
  };
  for (const Case& c : cases) {
    // Starting from the opposite value forces the handler to set the flag. A handler that did
    // nothing would otherwise pass half of the cases.
    window->SetActive(!c.active);
    fake::ClearCalls();
    EXPECT_EQ(window->OnACTIVATE(window->hWnd, c.wParam, 0), 1);
    EXPECT_EQ(window->active, c.active) << std::hex << c.wParam;
    EXPECT_EQ(fake::CountCalls("SetFocus"), c.active ? 1 : 0);
  }
}

TEST_F(ModesTest, AppActivationDoesNothingWhenWindowed) {
  InitWindow();
  ASSERT_TRUE(window->Windowed(640, 480));
  fake::ClearCalls();
  // The flag stays true through a deactivation of the program, because in the windowed state this
  // handler leaves it alone. OnACTIVATE is what keeps it up to date there.
  window->SetActive(true);
  EXPECT_EQ(window->OnACTIVATEAPP(window->hWnd, 0, 0), 1);
  EXPECT_EQ(window->OnACTIVATEAPP(window->hWnd, 1, 0), 1);
  EXPECT_TRUE(fake::Calls().empty());
  EXPECT_TRUE(window->active);
}

TEST_F(ModesTest, FullscreenDeactivationMinimisesAndRestoresTheDesktop) {
  InitWindow();
  ASSERT_TRUE(window->FullScreen({640, 480, 16, 0}));
  fake::ClearCalls();
  fake::Deactivate();
  Pump();
  std::vector<fake::Call> calls;
  // Other calls caused by the deactivation are left out, as only the order of the style, display
  // and mode changes matters here.
  for (const fake::Call& c : fake::Calls())
    if (c.name == "SetWindowLong" || c.name == "ShowWindow" || c.name == "ChangeDisplaySettings") calls.push_back(c);
  ASSERT_EQ(calls.size(), 4u);
  // Index -20 is the extended style, cleared so that the window is no longer topmost, and -16 is
  // the normal style. 0x12000000 is WS_VISIBLE with WS_CLIPCHILDREN, so the popup bit is gone. The
  // value 6 for ShowWindow is SW_MINIMIZE, and the desktop mode follows last.
  EXPECT_EQ(calls[0].name + " " + calls[0].args, "SetWindowLong -20 0x0");
  EXPECT_EQ(calls[1].name + " " + calls[1].args, "SetWindowLong -16 0x12000000");
  EXPECT_EQ(calls[2].name + " " + calls[2].args, "ShowWindow 6");
  EXPECT_EQ(calls[3].name + " " + calls[3].args, "ChangeDisplaySettings null flags=0x0");
  EXPECT_FALSE(window->active);
  EXPECT_TRUE(fake::GetWindowState(window->hWnd).minimized);
}

TEST_F(ModesTest, FullscreenDeactivationWhileDestroyingOnlyRestoresTheDesktop) {
  InitWindow();
  ASSERT_TRUE(window->FullScreen({640, 480, 16, 0}));
  // The flag is set by hand to stand in the middle of a destruction, when the window must not be
  // restyled or minimised any more but the display still has to be given back.
  window->destroying = true;
  fake::ClearCalls();
  EXPECT_EQ(window->OnACTIVATEAPP(window->hWnd, 0, 0), 1);
  ASSERT_EQ(fake::CallNames(), (std::vector<std::string>{"ChangeDisplaySettings"}));
  EXPECT_EQ(fake::Calls()[0].args, "null flags=0x0");
  EXPECT_FALSE(window->active);
  EXPECT_TRUE(SameMode(fake::CurrentMode(), kDesktop));
  const fake::WindowState state = fake::GetWindowState(window->hWnd);
  EXPECT_FALSE(state.minimized);
  EXPECT_EQ(state.style, kFull);
  EXPECT_EQ(state.exStyle, WS_EX_TOPMOST);
}

TEST_F(ModesTest, FullscreenActivationReappliesTheModeAndTheTopmostPopup) {
  InitWindow();
  ASSERT_TRUE(window->FullScreen({800, 600, 16, 70}));
  // The window has to lose the activation first, so that the display is back in the desktop mode
  // and the styles are cleared before they are restored.
  window->OnACTIVATEAPP(window->hWnd, 0, 0);
  fake::ClearCalls();
  EXPECT_EQ(window->OnACTIVATEAPP(window->hWnd, 1, 0), 1);
  ASSERT_EQ(fake::CallNames(), (std::vector<std::string>{"ChangeDisplaySettings", "SetWindowLong", "SetWindowLong"}));
  // The mode comes first and the two styles after it. 0x8 is WS_EX_TOPMOST, and 0x92000000 is the
  // popup bit added to the 0x12000000 of the inactive state. The stored 70 Hz is not passed on.
  EXPECT_EQ(fake::Calls()[0].args, "800x600x16 fields=0x1c0000 flags=0x4");
  EXPECT_EQ(fake::Calls()[1].args, "-20 0x8");
  EXPECT_EQ(fake::Calls()[2].args, "-16 0x92000000");
  EXPECT_TRUE(window->active);
}

TEST_F(ModesTest, FailedReapplicationIsReportedButActivationGoesOn) {
  AttachLog();
  InitWindow();
  ASSERT_TRUE(window->FullScreen({800, 600, 16, 0}));
  window->OnACTIVATEAPP(window->hWnd, 0, 0);
  // Scripted after the deactivation, the failure strikes the reapplied mode alone.
  fake::SetChangeDisplayResult(DISP_CHANGE_FAILED);
  window->OnACTIVATEAPP(window->hWnd, 1, 0);
  // The window becomes active although the mode could not be set. The failure is found in the
  // record and the log, so code that depends on the mode cannot go by this flag.
  EXPECT_TRUE(window->active);
  EXPECT_EQ(RecordText(), "GLwindow::SetScreen() error GENERIC: failed to set graphics mode");
  EXPECT_NE(log.Text().find("GLwindow::SetScreen() error GENERIC: failed to set graphics mode \n"), std::string::npos);
}

TEST_F(ModesTest, QuitFromFullscreenKeepsTheWindowStylesAndDestructorGivesBackTheDesktop) {
  InitWindow();
  ASSERT_TRUE(window->FullScreen({800, 600, 16, 0}));
  fake::ClearCalls();
  window->Destroy();
  // The deactivation that the destruction sends leaves the styles alone.
  EXPECT_EQ(fake::CountCalls("SetWindowLong"), 0);
  EXPECT_EQ(fake::CountCalls("ShowWindow"), 0);
  EXPECT_EQ(window->hWnd, nullptr);
  // Destroy leaves the flag set, and the destructor relies on it to know that a fullscreen mode
  // was in use.
  EXPECT_TRUE(window->fullScreen);
  // The deactivation during Destroy gives the desktop back, so the mode is set once more to leave
  // the destructor something to undo.
  ASSERT_TRUE(window->SetScreen({800, 600, 16, 0}));
  fake::ClearCalls();
  window.reset();
  // A single call shows that the destructor does not try to destroy the window or its context a
  // second time.
  EXPECT_EQ(fake::CallNames(), (std::vector<std::string>{"ChangeDisplaySettings"}));
  EXPECT_TRUE(SameMode(fake::CurrentMode(), kDesktop));
}

TEST_F(ModesTest, SizeAndMoveTakeUnsigned16BitHalves) {
  struct Case {
    LPARAM lParam;
    int low, high;
  };
  // Negative halves come out as large positive numbers: -8 becomes 65536 - 8 = 65528 and -31
  // becomes 65505. In the last case all bits are set, and each value still stays within its own 16
  // bits.
  const Case cases[] = {
      {MAKELPARAM(640, 480), 640, 480},
      {MAKELPARAM(-8, -31), 65528, 65505},
      {MAKELPARAM(0xFFFF, 0), 65535, 0},
      {static_cast<LPARAM>(static_cast<LONG_PTR>(-1)), 65535, 65535},
  };
  for (const Case& c : cases) {
    // The handlers use nothing but the lParam here, so they work without a window. The low half is
    // the width or x, the high half the height or y.
    EXPECT_EQ(window->OnSIZE(nullptr, 0, c.lParam), 1);
    EXPECT_EQ(window->OnMOVE(nullptr, 0, c.lParam), 1);
    EXPECT_EQ(window->width, c.low);
    EXPECT_EQ(window->height, c.high);
    EXPECT_EQ(window->x, c.low);
    EXPECT_EQ(window->y, c.high);
  }
}

TEST_F(ModesTest, WindowMovedToNegativeCoordinatesRecordsLargePositivePosition) {
  InitWindow();
  ASSERT_TRUE(window->Windowed(640, 480));
  MoveWindow(window->hWnd, -100, -50, 656, 519, TRUE);
  // The client corner lies at -92,-19 and is stored as 65444 and 65517. Code that uses x and y as
  // screen coordinates has to expect this for a window left of or above the screen origin.
  EXPECT_EQ(window->x, 65536 - 100 + 8);
  EXPECT_EQ(window->y, 65536 - 50 + 31);
}

}  // namespace
}  // namespace glwindow_test

namespace glwindow_test {
namespace {

TEST_F(ModesTest, CreateOnAnExistingWindowReplacesItWithoutLeakingItsContext) {
  InitWindow();
  ASSERT_TRUE(window->Create(640, 480));
  fake::ClearCalls();
  // Create is called directly, without the Windowed call that would resize the existing window.
  // The old window has to go first, and its context with it, which the counts of one live window
  // and one live context confirm.
  ASSERT_TRUE(window->Create(800, 600));
  EXPECT_EQ(fake::CountCalls("DestroyWindow"), 1);
  EXPECT_EQ(fake::LiveWindows(), 1);
  EXPECT_EQ(fake::LiveContexts(), 1);
  EXPECT_EQ(window->width, 800);
}

}  // namespace
}  // namespace glwindow_test
