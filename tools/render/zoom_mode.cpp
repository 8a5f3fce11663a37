#include "tools/render/zoom_mode.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>

#include "image/pix16.h"
#include "tools/render/frame_sink.h"
#include "tools/render/offscreen_window.h"
#include "tools/render/progress.h"
#include "zoom/autopilot.h"
#include "zoom/choices.h"
#include "zoom/zoomer.h"

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "zoomscape-render: %s\n", message.c_str());
  return 1;
}

int Refuse(const std::string& message) {
  std::fprintf(stderr, "zoomscape-render: %s\n", message.c_str());
  return 2;
}

// The engine on the window's context at the picture size of the options: the detail
// sizes the way the window builds them, any other size the renderer's own way. Exit status
// 0 built, else that of the failure, after its line.
int BuildEngine(const ZoomModeOptions& options, Zoomer* zoomer) {
  const int w = options.windowWidth, h = options.windowHeight;
  if (options.pictureWidth != 0 || options.pace != PaceMode::DETAIL) {
    int pictureWidth = static_cast<int>(options.pictureWidth);
    int pictureHeight = static_cast<int>(options.pictureHeight);
    if (pictureWidth == 0) DetailPictureSize(options.detail, &pictureWidth, &pictureHeight);
    std::string why;
    if (!zoomer->CreateAtSize(w, h, pictureWidth, pictureHeight, &why, options.pace)) {
      return Refuse(why);
    }
  } else {
    int pictureWidth = 0, pictureHeight = 0;
    DetailPictureSize(options.detail, &pictureWidth, &pictureHeight);
    if (!zoomer->Create(w, h, pictureWidth, pictureHeight)) return Fail("Zoomer::Create() failure");
  }
  // As in the window: a run the autopilot steers opens on a grown picture.
  if (options.autopilot) zoomer->GrowStart(Zoomer::kGrownStartCycles);
  zoomer->SetSpeed(options.speed);
  zoomer->SetSteer(options.steer);
  zoomer->SetSync(SyncMode::NONE);
  zoomer->SetFilter(options.filter);
  return 0;
}

// At each cycle start: as in the window, the first cycles of a build zoom into the centre;
// then the path, the cursor or the autopilot steers.
void SteerCycle(const ZoomModeOptions& options, const std::vector<std::pair<int, int>>& path,
                Autopilot* autopilot, Zoomer* zoomer) {
  POINT cursor{options.windowWidth / 2, options.windowHeight / 2};
  if (zoomer->cycles >= 3) {
    if (!path.empty()) {
      const size_t index = std::min<size_t>(zoomer->cycles - 3, path.size() - 1);
      cursor = {path[index].first, path[index].second};
    } else if (options.cursorGiven) {
      cursor = {options.cursorX, options.cursorY};
    }
  }
  zoomer->window.heldCursor = cursor;
  zoomer->window.autopilot = options.autopilot && zoomer->cycles >= 3 ? autopilot : nullptr;
}

}  // namespace

int RunZoomMode(const ZoomModeOptions& options) {
  std::string error;
  std::vector<std::pair<int, int>> path;
  if (!options.pathFile.empty() && !ReadCursorPath(options.pathFile, &path, &error)) {
    return Refuse(error);
  }
  uint32_t seed = options.seed;
  if (!options.seedGiven) {
    seed = static_cast<uint32_t>(std::time(nullptr));
    // Standard output may carry the stream, so the seed goes beside the progress.
    if (!options.quiet) std::fprintf(stderr, "zoomscape-render: seed %u\n", seed);
  }
  const int w = options.windowWidth, h = options.windowHeight;
  OffscreenWindow window;
  window.rasterThreads = options.threads;
  if (!window.Open(w, h, &error)) return Fail(error);
  if (!HasExtension("GL_EXT_packed_pixels")) return Fail("GL_EXT_packed_pixels not supported");
  SetDrawingState(w, h);

  auto picture = std::make_unique<Pix16>();
  picture->seed = seed;
  auto zoomer = std::make_unique<Zoomer>();
  zoomer->SetImage(picture.get());
  if (const int status = BuildEngine(options, zoomer.get()); status != 0) return status;

  FrameSink sink(w, h, options.outputs, options.threads);
  if (!sink.Open(&error)) return Fail(error);
  Progress progress(options.quiet, options.frames);

  int written = 0;
  bool failed = false;
  zoomer->window.width = w;
  zoomer->window.height = h;
  zoomer->window.hWnd = window.hWnd;
  zoomer->window.hDC = window.hDC;
  zoomer->window.cursorHeld = true;
  sink.Serve(zoomer->window);
  Autopilot autopilot;
  zoomer->window.presented = [&] {
    if (failed || written >= options.frames) return;
    if (!sink.Take(written, &error)) {
      failed = true;
      return;
    }
    ++written;
    progress.Update(written);
  };
  // A request to end (Ctrl-C, a batch system's SIGTERM) stops the run between two frames:
  // what is written so far is whole, and the process then ends by that signal.
  bool stopped = false;
  while (written < options.frames && !failed && !(stopped = window.CloseRequested())) {
    if (zoomer->stripRow == 0) SteerCycle(options, path, &autopilot, zoomer.get());
    zoomer->Frame();
  }
  zoomer->window.presented = nullptr;
  sink.Release(zoomer->window);
  zoomer->window.autopilot = nullptr;
  zoomer->Destroy();
  if (failed || !sink.Close(&error)) return Fail(error);
  if (stopped) {
    progress.Stopped(written);
    return 1;
  }
  return 0;
}
