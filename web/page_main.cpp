// The page's start and its frame loop. The loop never returns: each frame it waits for the
// browser's next animation frame inside the engine's buffer swap, so the engine runs as it
// runs on the desktop, one call of its frame after another.
#include <GLES3/gl3.h>
#include <emscripten.h>
#include <emscripten/heap.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "diag/debug_console.h"
#include "web/gl_backend.h"
#include "web/page.h"
#include "web/page_bridge.h"
#include "web/platform_calls.h"
#include "zoom/plane_grid.h"

Page page;

namespace {

DebugConsole console;

// The canvas's drawing buffer at the device's pixel ratio, so that a picture pixel is a
// screen pixel on any display.
void FitCanvas() {
  double cssWidth = 0, cssHeight = 0;
  emscripten_get_element_css_size("#zoom", &cssWidth, &cssHeight);
  const double ratio = emscripten_get_device_pixel_ratio();
  page.width = std::max(1, static_cast<int>(cssWidth * ratio + 0.5));
  page.height = std::max(1, static_cast<int>(cssHeight * ratio + 0.5));
  emscripten_set_canvas_element_size("#zoom", page.width, page.height);
}

bool OpenContext(std::string* why) {
  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  attributes.majorVersion = 2;
  attributes.minorVersion = 0;
  attributes.alpha = false;
  attributes.depth = false;
  attributes.stencil = false;
  attributes.antialias = false;
  attributes.premultipliedAlpha = false;
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context =
      emscripten_webgl_create_context("#zoom", &attributes);
  if (context <= 0 || emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) {
    *why = "this browser offers no WebGL 2";
    return false;
  }
  const char* failure = nullptr;
  if (!StartDrawing(&failure)) {
    *why = failure;
    return false;
  }
  return true;
}

// What the page may spend on a build's pictures: half of what its memory can grow to (the
// textures live in the browser's own memory, but are counted as the window counts them).
uint64_t BuildMemory() { return emscripten_get_heap_max() / 2; }

void LendWindow() {
  ZoomWindow& w = page.zoomer.window;
  w.width = page.width;
  w.height = page.height;
  w.fullScreen = false;
  w.doubleBuffer = true;  // the swap is where the browser gets the frame
}

void FrameShown() { NoteFramePresented(page.zoomer.cycles); }

void TakeFrameShot() {
  std::vector<unsigned char> rgba(static_cast<size_t>(page.width) * page.height * 4);
  glReadPixels(0, 0, page.width, page.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  SaveFrameShot(rgba.data(), page.width, page.height);
}

void HandleRequests() {
  PageRequests r = page.requests;
  page.requests = {};
  Zoomer& z = page.zoomer;
  if (r.resizedWidth > 0) {
    page.width = r.resizedWidth;
    page.height = r.resizedHeight;
    emscripten_set_canvas_element_size("#zoom", page.width, page.height);
    LendWindow();
  }
  if (r.speedSteps != 0) {
    const int speed = std::clamp(static_cast<int>(z.speed) + r.speedSteps, 1, 4);
    z.SetSpeed(static_cast<uint32_t>(speed));
    ShowNotice("speed " + std::to_string(speed));
  }
  if (r.toggleAutopilot) {
    page.autopilotOn = !page.autopilotOn;
    // Turned on, it steers from the next cycle even with the pointer over the page.
    if (page.autopilotOn) page.lastSteered = -1e9;
    ShowNotice(page.autopilotOn ? "autopilot on" : "autopilot off");
  }
  if (r.togglePause) {
    page.paused = !page.paused;
    RecordPause(page.paused);
    ShowNotice(page.paused ? "paused" : "going on");
  }
  if (r.frameShot) SetBeforePresent(TakeFrameShot);
  page.requests.step = r.step && page.paused;
}

}  // namespace

namespace {

// The screen detail's picture for the canvas, at the screen pace, as the window builds its
// own for its client area: it covers the canvas at every frame, and it opens grown, since
// every new canvas size brings a build.
bool BuildForCanvas(uint32_t seed) {
  page.picture.seed = seed;
  Zoomer& z = page.zoomer;
  z.console = &console;
  z.SetImage(&page.picture);
  LendWindow();
  ScreenPicture size;
  if (!ChooseScreenPicture(page.width, page.height, CurrentTileLimits(), BuildMemory(), &size)) {
    ShowProblem("no picture for a " + std::to_string(page.width) + "x" +
                std::to_string(page.height) + " canvas fits the page's memory or WebGL");
    return false;
  }
  std::string why;
  if (!z.CreateAtSize(page.width, page.height, size.width, size.height, &why, PaceMode::SCREEN)) {
    ShowProblem("the zoom cannot be built at " + std::to_string(size.width) + "x" +
                std::to_string(size.height) + ": " + why);
    return false;
  }
  page.builtForWidth = page.width;
  page.builtForHeight = page.height;
  z.GrowStart(Zoomer::ScreenGrownCycles(page.picture.width));
  z.SetSpeed(1);
  z.SetSteer(SteerMode::LINEAR);
  z.SetFilter(FilterMode::NEAREST);
  z.SetSync(SyncMode::NONE);
  page.autopilot = {};
  NoteBuild(seed, size.width, size.height);
  return true;
}

}  // namespace

bool BuildFresh(uint32_t seed) {
  page.player.Stop();
  page.replay = {};
  if (!BuildForCanvas(seed)) return false;
  StartRecording();
  RecordSegment();
  return true;
}

void FollowCanvasSize() {
  if (page.player.Playing() || !page.zoomer.Built() || page.zoomer.stripRow != 0) return;
  if (page.width == page.builtForWidth && page.height == page.builtForHeight) return;
  ScreenPicture size;
  if (ChooseScreenPicture(page.width, page.height, CurrentTileLimits(), BuildMemory(), &size) &&
      static_cast<uint32_t>(size.width) == page.picture.width &&
      static_cast<uint32_t>(size.height) == page.picture.height) {
    page.builtForWidth = page.width;
    page.builtForHeight = page.height;
    return;
  }
  // The speed the user chose stays; the new build's start picture is seeded by the clock,
  // as the window's later builds are.
  const uint32_t speed = page.zoomer.speed;
  if (!BuildForCanvas(static_cast<uint32_t>(std::time(nullptr)))) return;
  page.zoomer.SetSpeed(speed);
  RecordSegment();
}

int main() {
  FitCanvas();
  std::string why;
  if (!OpenContext(&why)) {
    ShowProblem(why);
    return 0;
  }
  ListenToInput();
  uint32_t seed = static_cast<uint32_t>(std::time(nullptr));
  std::string problem;
  if (SeedInAddress(&seed, &problem) && !problem.empty()) ShowProblem(problem);
  if (!BuildFresh(seed)) return 0;
  page.zoomer.window.presented = FrameShown;
  for (;;) {
    HandleRequests();
    TakeOfferedFlight();
    FollowReplay();
    if (page.paused && !page.requests.step) {
      WaitForAnimationFrame();
      continue;
    }
    page.requests.step = false;
    // An engine that could not be built for the canvas draws nothing; the problem line
    // says why, and the page waits for the browser instead of spinning.
    if (!page.zoomer.Built()) {
      WaitForAnimationFrame();
      continue;
    }
    if (page.zoomer.stripRow == 0) {
      FollowCanvasSize();
      SteerNextCycle();
    }
    RecordBeforeFrame();
    if (page.player.Playing()) page.player.ApplyDue();
    glViewport(0, 0, page.width, page.height);
    page.zoomer.Frame();
  }
}
