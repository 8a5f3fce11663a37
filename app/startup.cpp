// Start-up, the main loop and shutdown, and the routines that apply the settings to the
// window and to the zoom engine.

#include <algorithm>
#include <cstdio>
#include <functional>
#include <ctime>
#include <optional>
#include <string>

#include "app/autopilot_switch.h"
#include "app/file_paths.h"
#include "app/flight_recorder.h"
#include "app/icon_resource.h"
#include "app/menu_resource.h"
#include "app/program.h"
#include "app/screen_notices.h"
#include "app/settings.h"
#include "app/shell.h"
#include "app/window_replay.h"
#include "zoom/choices.h"
#include "diag/error_record.h"
#include "diag/log.h"
#include "diag/system_report.h"
#include "glwindow/gl_state.h"
#include "image/pix16.h"
#include "platform/desktop.h"
#include "zoom/autopilot.h"

namespace {

uint32_t NextSeed() {
  const std::optional<uint32_t> given = shell.startSeed;
  shell.startSeed.reset();
  return given ? *given : static_cast<uint32_t>(std::time(nullptr));
}


// Whether the end of the run has already been asked for: a close or the quit message
// waiting, as the platform posts them for a request to end and for a foreign window gone.
bool EndAlreadyAsked() {
  MSG msg;
  return PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) ||
         PeekMessage(&msg, nullptr, WM_CLOSE, WM_CLOSE, PM_NOREMOVE);
}

// Before every frame of a replay: the recorded changes are made, and at the end of a
// segment the next one is built as it was flown. The settings follow what the flight set,
// so that the menu shows it and "save settings" writes it.
void FollowReplay() {
  if (!shell.replay.Active()) return;
  if (shell.replay.BeforeFrame(&console) == WindowReplay::Step::NextSegment) {
    shell.replay.StartNextSegment();
    const Settings before = shell.settings;
    shell.replay.Preset(&shell.settings);
    shell.startSeed = shell.replay.Seed();
    if (shell.settings.XRes != before.XRes || shell.settings.FullScreen != before.FullScreen) {
      if (!SetDisplayMode(shell.settings)) QuitAfterFailure();
    }
    if (!CreateZoomer(shell.settings)) QuitAfterFailure();
    return;
  }
  if (!shell.replay.Active()) return;
  shell.settings.Speed = static_cast<int32_t>(zoomer.speed);
  shell.settings.Steer = ValueOf(zoomer.steer);
  shell.settings.Filter = ValueOf(zoomer.filter);
}

const char* RecordText() {
  const char* text = GLwindowErrors().Text();
  return text ? text : "";
}

// A hack runs without a console: its standard output is the screen saver's error log,
// which would otherwise get the console's progress lines at every activation. Errors still
// go to standard error (ShowFailure). The console comes back for a later run in the process.
class HackConsoleGuard {
 public:
  explicit HackConsoleGuard(bool hack) : freed_(hack && FreeConsole()) {}
  HackConsoleGuard(const HackConsoleGuard&) = delete;
  HackConsoleGuard& operator=(const HackConsoleGuard&) = delete;
  ~HackConsoleGuard() {
    if (freed_) AllocConsole();
  }

 private:
  bool freed_;
};

struct FlightRecordingGuard {
  FlightRecordingGuard() = default;
  FlightRecordingGuard(const FlightRecordingGuard&) = delete;
  FlightRecordingGuard& operator=(const FlightRecordingGuard&) = delete;
  ~FlightRecordingGuard() { StopFlightRecording(); }
};

// Every log writer gets the same stream, or none.
void AttachLog(FILE* stream) {
  glwindow.log = stream;
  GLwindowErrors().log = stream;
  zoomer.log = stream;
}

// The window system gone, the run ends at once: the log still gets the statistics of the
// build and is written out.
void LastWords() {
  if (logFile == nullptr) return;
  zoomer.WriteStatistics();
  std::fflush(logFile);
}

// However the run is left, the desktop gets its display mode back and the log is closed;
// nothing may write to the stream after that, so every writer lets go of it first.
class ShutdownGuard {
 public:
  ShutdownGuard() = default;
  ShutdownGuard(const ShutdownGuard&) = delete;
  ShutdownGuard& operator=(const ShutdownGuard&) = delete;
  ~ShutdownGuard() {
    OnWindowSystemLost(nullptr);
    ChangeDisplaySettings(nullptr, 0);
    AttachLog(nullptr);
    if (logFile) {
      std::fflush(logFile);
      std::fclose(logFile);
      logFile = nullptr;
    }
  }
};

void SetDefaults(Settings& s) {
  s.Speed = 2;
  s.Rate = 60;
  s.Steer = ValueOf(SteerMode::LINEAR);
  s.Sync = ValueOf(SyncMode::CLOCK);
  s.Filter = ValueOf(FilterMode::NEAREST);
  s.Detail = ValueOf(DetailLevel::LOW);
  s.XRes = 640;
  s.FullScreen = 0;
  s.DoubleBuffer = 1;
  s.Menu = 1;
}

PIXELFORMATDESCRIPTOR PixelFormatRequest(const Settings& s) {
  PIXELFORMATDESCRIPTOR pfd{};
  pfd.nSize = sizeof(PIXELFORMATDESCRIPTOR);
  pfd.nVersion = 1;
  pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
  if (s.DoubleBuffer != 0) pfd.dwFlags |= PFD_DOUBLEBUFFER;
  pfd.iPixelType = PFD_TYPE_RGBA;
  pfd.cColorBits = 32;
  pfd.cDepthBits = 0;
  pfd.iLayerType = PFD_MAIN_PLANE;
  return pfd;
}

// Runs until the quit message; returns its word parameter.
int MessageLoop() {
  MSG msg{};
  for (;;) {
    if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        HoldOffScreenSaver(false);
        return static_cast<int>(msg.wParam);
      }
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    } else if (glwindow.active) {
      RecordFramesGoOn();
      IdleFrame();
    } else {
      RecordFramesStopped();
      // Paused or in the background: the wait is no frame interval.
      zoomer.BreakTiming();
      // A notice that comes or goes is drawn over the still picture.
      if (RedrawStillFrameForNotice()) continue;
      WaitMessage();
    }
  }
}

}  // namespace

void ShowFailure(HWND owner, const char* text, const char* caption) {
  if (shell.hackMode) {
    // On the screen saver's screen nobody may answer a box: the line goes to standard
    // error, where the screen saver reports it. What fails while the hack is being ended
    // (its window gone in the middle of the start, say) is no failure of its own.
    if (EndAlreadyAsked()) return;
    std::fprintf(stderr, "zoomscape: %s\n", text);
    shell.hackFailureShown = true;
    return;
  }
  MessageBox(owner, text, caption, MB_OK);
}

// Every member of ShellState, back to its first value. A menu still loaded goes: a window
// of an earlier run in the same process made it.
void ResetRunState() {
  if (shell.loadedMenu && IsMenu(shell.loadedMenu)) DestroyMenu(shell.loadedMenu);
  shell.loadedMenu = nullptr;
  shell.popupMenu = nullptr;
  shell.settings = Settings{};
  shell.clickPoint = POINT{0, 0};
  shell.filePaths = FilePaths{};
  shell.startSeed.reset();
  // The steering, the grown starts and the notices.
  ResetLivelyStart(StartOptions{});
  shell.detailByScreen = false;
  shell.builtForWidth = shell.builtForHeight = 0;
  shell.hackMode = false;
  shell.hostWindow = 0;
  shell.autopilot = Autopilot{};
  shell.replay.Clear();
  shell.runFailed = false;
  shell.hackFailureShown = false;
  shell.screenSaverHeld = false;  // the desktop's own state at start
}

bool PointerSteers() { return !shell.hackMode && !shell.autopilotSwitch.On() && !shell.replay.Active(); }

void PutPointerOnCentre() {
  POINT centre{glwindow.width >> 1, glwindow.height >> 1};
  // The program's own move, which switches no autopilot off.
  shell.autopilotSwitch.ProgramMoves(centre.x, centre.y);
  ClientToScreen(glwindow.hWnd, &centre);
  // A window system that lets no program move the pointer (Wayland): the engine aims at the
  // centre instead, and the pointer stays where the user has it.
  if (!SetCursorPos(centre.x, centre.y)) zoomer.window.cursorHeld = true;
}

void HoldOffScreenSaver(bool hold) {
  // A hack is what the screen saver shows: holding the screen saver off from inside it
  // would only fight the program that started it.
  if (shell.hackMode) return;
  if (hold == shell.screenSaverHeld) return;
  shell.screenSaverHeld = hold;
  KeepDisplayOn(hold ? TRUE : FALSE);
}

namespace {

// The autopilot goes on from where the pointer steered, so that the zoom bends away from
// there instead of jumping to where the autopilot last was.
void TakeOverFromPointer() {
  POINT p{};
  if (!GetCursorPos(&p) || glwindow.width <= 0 || glwindow.height <= 0) return;
  if (!glwindow.fullScreen) ScreenToClient(glwindow.hWnd, &p);
  const float x = 2.0f * static_cast<float>(p.x) / static_cast<float>(glwindow.width) - 1.0f;
  const float y = 1.0f - 2.0f * static_cast<float>(p.y) / static_cast<float>(glwindow.height);
  shell.autopilot.x = std::clamp(x, -0.5f, 0.5f);
  shell.autopilot.y = std::clamp(y, -0.5f, 0.5f);
}

}  // namespace

void ResetLivelyStart(const StartOptions& options) {
  shell.autopilotSwitch.Start(!options.autopilot      ? AutopilotStart::Off
                        : options.autopilotIdle ? AutopilotStart::Idle
                                                : AutopilotStart::Always);
  shell.pointerSteeredLastFrame = false;
  shell.growEveryStart = options.grownStart;
  // The screen saver's screen is nobody's to read notices on.
  StartScreenNotices(options.osd && !options.hack);
  zoomer.window.overlay = ScreenNoticesShown() ? std::function<void()>(DrawScreenNotice) : nullptr;
}

bool ToggleAutopilot() { return shell.autopilotSwitch.Toggle(); }

void PointerMovedTo(int x, int y) { shell.autopilotSwitch.PointerAt(x, y, NowSeconds()); }

void PointerLeftWindow() { shell.autopilotSwitch.PointerLeft(); }

void PointerMovedByProgram(int x, int y) { shell.autopilotSwitch.ProgramMoves(x, y); }

void LendWindowToZoomer() {
  FollowReplay();
  zoomer.window.width = glwindow.width;
  zoomer.window.height = glwindow.height;
  zoomer.window.fullScreen = glwindow.fullScreen;
  zoomer.window.hWnd = glwindow.hWnd;
  zoomer.window.hDC = glwindow.hDC;
  zoomer.window.doubleBuffer = shell.settings.DoubleBuffer != 0;
  // The first cycles after every build zoom into the centre. Where the pointer steers, each
  // frame of the main loop puts it there (IdleFrame); a single step reads it where it is.
  // A run the pointer does not steer aims the engine there instead, leaving the pointer be.
  const bool piloted = shell.autopilotSwitch.Steers(NowSeconds());
  zoomer.window.cursorHeld = (zoomer.cycles < 3 && !PointerSteers()) || (shell.hackMode && !piloted);
  zoomer.window.heldCursor = POINT{glwindow.width >> 1, glwindow.height >> 1};
  // The autopilot, when it is on, takes over from the pointer after those cycles.
  zoomer.window.autopilot = piloted && !zoomer.window.cursorHeld ? &shell.autopilot : nullptr;
  if (zoomer.window.autopilot != nullptr && shell.pointerSteeredLastFrame) TakeOverFromPointer();
  shell.pointerSteeredLastFrame = zoomer.window.autopilot == nullptr && !zoomer.window.cursorHeld;
  // Whatever changed since the last frame takes effect at this one.
  RecordBeforeFrame();
}

bool SetDisplayMode(const Settings& s) {
  // The engine's textures go while the old context is still current.
  zoomer.Destroy();
  int width = 0, height = 0;
  WindowSizeFor(s.XRes, &width, &height);
  const PIXELFORMATDESCRIPTOR request = PixelFormatRequest(s);
  glwindow.SetPixelFormatRequest(&request);
  if (shell.hackMode) {
    if (glwindow.Hosted(shell.hostWindow)) return true;
  } else if (s.FullScreen != 0) {
    const ScreenMode mode{static_cast<uint32_t>(width), static_cast<uint32_t>(height), 16, 0};
    if (glwindow.FullScreen(mode)) {
      console.Printf("fullscreen %dx%d \n", width, height);
      return true;
    }
  } else if (glwindow.Windowed(width, height)) {
    console.Printf("windowed %dx%d \n", width, height);
    return true;
  }
  ShowFailure(nullptr, RecordText(), "zoomscape");
  return false;
}

bool HasCurrentContext() {
  return glwindow.hRC != nullptr && wglGetCurrentContext() == glwindow.hRC;
}

void QuitAfterFailure() {
  shell.runFailed = true;
  Quit();
}

void SetScreenDetail(bool on) { shell.detailByScreen = on; }

namespace {

// The screen detail's picture for the window as it is now, at the screen pace. A window
// too large for the driver's textures or the memory gets the largest picture that fits,
// and the log says so.
bool CreateAtClientSize() {
  const int w = glwindow.width, h = glwindow.height;
  ScreenPicture size;
  if (!ChooseScreenPicture(w, h, CurrentTileLimits(), AvailableBuildMemory(), &size)) {
    console.Printf("no picture for a %dx%d window fits the memory or the driver \n", w, h);
    return false;
  }
  if (size.shrunk) {
    if (logFile) {
      std::fprintf(logFile, "screen detail: %dx%d window, picture %dx%d, the largest that fits \n",
                   w, h, size.width, size.height);
    }
    console.Printf("screen detail: %dx%d window, picture %dx%d, the largest that fits \n", w, h,
                   size.width, size.height);
  }
  shell.builtForWidth = w;
  shell.builtForHeight = h;
  std::string why;
  if (!zoomer.CreateAtSize(w, h, size.width, size.height, &why, PaceMode::SCREEN)) {
    console.Printf("Zoomer::Create() : %s \n", why.c_str());
    return false;
  }
  return true;
}

// At a cycle start, a window whose size asks for another picture than the running build's
// gets a new build (a minimised one has no size to follow).
void FollowScreenDetail() {
  if (!shell.detailByScreen || !zoomer.Built() || zoomer.stripRow != 0) return;
  const int w = glwindow.width, h = glwindow.height;
  if (w <= 0 || h <= 0 || (w == shell.builtForWidth && h == shell.builtForHeight)) return;
  ScreenPicture size;
  if (ChooseScreenPicture(w, h, CurrentTileLimits(), AvailableBuildMemory(), &size) &&
      static_cast<uint32_t>(size.width) == picture.width &&
      static_cast<uint32_t>(size.height) == picture.height) {
    shell.builtForWidth = w;
    shell.builtForHeight = h;
    return;
  }
  if (!CreateZoomer(shell.settings)) QuitAfterFailure();
}

}  // namespace

bool CreateZoomer(const Settings& s) {
  // With no window or no OpenGL context there is nothing to set up, check or draw with;
  // the failure that left none has shown its own box and asked for the end.
  if (!HasCurrentContext()) return false;
  InitGLState(glwindow.hWnd);
  // Pacing by the vertical blank goes through the entry point of this context.
  zoomer.swapInterval = wglSwapIntervalEXT;
  SyncMenu(shell.popupMenu, s);
  picture.seed = NextSeed();
  shell.autopilot = Autopilot{};
  shell.pointerSteeredLastFrame = false;
  // The new window may have come up under a pointer that stays where it was.
  shell.autopilotSwitch.Forget();
  zoomer.SetImage(&picture);
  int windowWidth = 0, windowHeight = 0, pictureWidth = 0, pictureHeight = 0;
  WindowSizeFor(s.XRes, &windowWidth, &windowHeight);
  DetailPictureSize(s.Detail, &pictureWidth, &pictureHeight);
  const bool built = shell.detailByScreen
                         ? CreateAtClientSize()
                         : zoomer.Create(windowWidth, windowHeight, pictureWidth, pictureHeight);
  if (!built) {
    ShowFailure(glwindow.hWnd, "Zoomer::Create() failure", "zoomscape error");
    return false;
  }
  zoomer.SetSpeed(static_cast<uint32_t>(s.Speed));
  zoomer.SetSteer(static_cast<SteerMode>(s.Steer));
  zoomer.SetClockRate(static_cast<float>(s.Rate));
  zoomer.SetSync(static_cast<SyncMode>(s.Sync));
  zoomer.SetFilter(static_cast<FilterMode>(s.Filter));
  // A run nobody steers (the screen saver's, the autopilot's) opens on a grown picture, not
  // on a speck that takes half a minute at 30 Hz to fill the screen: no steering can shorten
  // that, the speck grows alike wherever the zoom heads. A picture of the screen detail opens
  // grown too: it follows the window, and every new size would otherwise start again from a
  // speck. --grown-start asks for more of every build: the speck grown over the whole
  // picture, so that no frame shows black round it. A replayed build grows its start as the
  // flight says.
  if (!shell.replay.Built(&zoomer, &console)) {
    uint32_t grow = 0;
    if (shell.hackMode || shell.autopilotSwitch.On()) grow = Zoomer::kGrownStartCycles;
    if (shell.detailByScreen) grow = Zoomer::ScreenGrownCycles(picture.width);
    if (shell.growEveryStart) {
      grow = std::max(grow, Zoomer::FilledStartCycles(picture.width, picture.height));
    }
    if (grow != 0) zoomer.GrowStart(grow);
  }
  RecordSegment();
  return true;
}

void Quit() {
  if (shell.popupMenu) {
    DestroyMenu(shell.popupMenu);
    shell.popupMenu = nullptr;
  }
  zoomer.Destroy();
  glwindow.Destroy();
  PostQuitMessage(0);
}

// A window wider than the picture shows would otherwise show black at both sides at every
// cycle start, and at one side for as long as the pointer aims at the other (a fullscreen
// mode the display lacks, replaced by a 16:9 one; F11 on a 16:9 screen).
void SetFrameView(int width, int height) {
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  const float scale = zoomer.CoverScale();
  if (scale != 1.0f) glScalef(scale, scale, 1.0f);
}

int IdleFrame() {
  FollowScreenDetail();
  // First, since a replay may build its next segment, with a new window, here.
  LendWindowToZoomer();
  if (zoomer.cycles < 3 && PointerSteers()) PutPointerOnCentre();
  SetFrameView(glwindow.width, glwindow.height);
  glEnable(GL_TEXTURE_2D);
  zoomer.Frame();
  return 1;
}

int RunZoomscape(const StartOptions& options) {
  ResetRunState();
  if (!options.replayFile.empty()) {
    // A flight that cannot be played is told before any window opens, as a bad option is.
    std::string error;
    if (!shell.replay.Load(options.replayFile, &error)) {
      std::fprintf(stderr, "zoomscape: %s\n", error.c_str());
      return 2;
    }
  }
  ShutdownGuard guard;
  shell.filePaths = DecideFilePaths(options);
  MakeFolders(shell.filePaths);
  shell.startSeed = options.seed;
  ResetLivelyStart(options);
  // A flight keeps to the sizes it was flown at.
  shell.detailByScreen = options.screenDetail && !shell.replay.Active();
  shell.hackMode = options.hack;
  shell.hostWindow = static_cast<unsigned long>(options.hostWindow);
  HackConsoleGuard quietHack(shell.hackMode);
  // A flight asked for and impossible to write ends the run at once, before the log is
  // replaced or a box or window shows: the user would otherwise fly on and lose it.
  std::string flightError;
  const std::string& flight = shell.filePaths.flight;
  if (!flight.empty() && !StartFlightRecording(flight, &flightError)) {
    std::fprintf(stderr, "zoomscape: %s\n", flightError.c_str());
    return 1;
  }
  // However the run ends, the flight is closed with its end mark (a crash leaves none).
  FlightRecordingGuard flightGuard;
  logFile = shell.filePaths.log.empty() ? nullptr : OpenLog(shell.filePaths.log.c_str());
  const std::time_t start = std::time(nullptr);
  const char* when = std::ctime(&start);
  if (when == nullptr) when = "";
  if (logFile) std::fprintf(logFile, "zoomscape 2.0b log, %s \n", when);
  // Without a display nothing below could be shown or drawn: the reason, already on
  // standard error as one line, is all the user gets, not the guide and the window's
  // failure after it.
  if (const char* why = WhyNoDisplay()) {
    if (logFile) std::fprintf(logFile, "%s \n", why);
    return 1;
  }
  console.Printf("zoomscape log, %s \n", when);
  AttachLog(logFile);
  OnWindowSystemLost(LastWords);
  zoomer.console = &console;
  zoomer.frameTimes = options.frameTimes;
  // Without packed pixels the OpenGL set-up shows its box and then ends the run.
  showMissingExtension = ShowFailure;
  quitAfterMissingExtension = QuitAfterFailure;

  if (!options.noGuide) ShowHelp();
  SystemReport(logFile);
  // The window class names the icon and every window loads the menu: both must be there.
  RegisterIconResources();
  RegisterMenuResources();
  glwindow.EnumScreenModes();
  if (!glwindow.Init(WndProc, "zoomscape", "zoomscape_Icon", nullptr)) {
    ShowFailure(nullptr, RecordText(), "zoomscape");
    return 1;
  }

  SetDefaults(shell.settings);
  // A hack takes its settings from its command line alone, and keeps no file.
  if (!shell.filePaths.config.empty()) ReadConfig(shell.settings, shell.filePaths.config.c_str());
  options.presets.ApplyTo(shell.settings);
  if (shell.replay.Active()) {
    shell.replay.Preset(&shell.settings);
    shell.startSeed = shell.replay.Seed();
  }
  // A failed display set-up still tries the engine; the run ends at the quit message.
  if (!SetDisplayMode(shell.settings)) QuitAfterFailure();
  if (options.desktopFullScreen && glwindow.hWnd != nullptr) glwindow.DesktopFullScreen();
  if (!CreateZoomer(shell.settings)) QuitAfterFailure();
  const int code = MessageLoop();
  if (shell.hackMode) return shell.hackFailureShown ? 1 : code;
  return shell.runFailed ? 1 : code;
}
