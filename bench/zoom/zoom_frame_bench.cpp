// One Zoomer::Frame at each detail level, drawn into a 640x480 off-screen surface with no
// pacing: strip frames (one strip expanded, converted and drawn) apart from the call that
// ends a cycle (the last strip and one upload per tile, each with a frame of its own). Then
// the screen detail's pictures of a 1920x1080 and a 3840x2160 window at the screen pace
// (detail 3 and 4), whose upload frames send several tiles each; "worst_ms" is the longest
// single frame seen, the figure a frame rate has to hold, "p99_ms" what 99 in 100 stay
// within. A frame's time is mostly the drawing and the driver's finish of it; the engine's
// own share of a frame is timed apart: one strip's synthesis (expanded and converted, no
// drawing) and one upload frame's tiles sent to the driver.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "image/pix16.h"
#include "platform/testgl/offscreen_gl.h"
#include "zoom/zoomer.h"

namespace {

constexpr int kWindowWidth = 640;
constexpr int kWindowHeight = 480;

struct Detail {
  int width, height;
  PaceMode pace;
};
constexpr Detail kDetails[] = {{768, 512, PaceMode::DETAIL},
                               {1024, 768, PaceMode::DETAIL},
                               {1280, 1024, PaceMode::DETAIL},
                               {2304, 1280, PaceMode::SCREEN},
                               {4608, 2560, PaceMode::SCREEN}};

class Engine {
 public:
  explicit Engine(int detail) : gl(kWindowWidth, kWindowHeight) {
    if (!gl.ok()) return;
    glViewport(0, 0, kWindowWidth, kWindowHeight);
    glEnable(GL_CULL_FACE);
    glEnable(GL_TEXTURE_2D);
    picture = std::make_unique<Pix16>();
    zoomer = std::make_unique<Zoomer>();
    zoomer->SetImage(picture.get());
    const Detail& d = kDetails[detail];
    std::string why;
    built = d.pace == PaceMode::DETAIL
                ? zoomer->Create(kWindowWidth, kWindowHeight, d.width, d.height)
                : zoomer->CreateAtSize(kWindowWidth, kWindowHeight, d.width, d.height, &why, d.pace);
    zoomer->SetSpeed(2);
    zoomer->SetSync(SyncMode::NONE);
    zoomer->window.width = kWindowWidth;
    zoomer->window.height = kWindowHeight;
    zoomer->window.cursorHeld = true;
    zoomer->window.heldCursor = {kWindowWidth / 2, kWindowHeight / 2};
    // A few cycles in, so that the picture has grown detail everywhere.
    while (built && zoomer->cycles < 4) zoomer->Frame();
  }

  bool NextIsCycleEnd() const {
    return zoomer->StripEnd(zoomer->stripRow) >= zoomer->halfHeight;
  }

  OffscreenGL gl;
  std::unique_ptr<Pix16> picture;
  std::unique_ptr<Zoomer> zoomer;
  bool built = false;
};

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// The frame time that 99 in 100 frames stay within, in milliseconds: on a shared machine the
// single worst frame is mostly another process's doing.
double P99Ms(std::vector<double> seconds) {
  if (seconds.empty()) return 0.0;
  const size_t at = seconds.size() * 99 / 100;
  std::nth_element(seconds.begin(), seconds.begin() + static_cast<long>(at), seconds.end());
  return seconds[at] * 1000.0;
}

void StripFrame(benchmark::State& state) {
  Engine engine(static_cast<int>(state.range(0)));
  if (!engine.built) {
    state.SkipWithError("no engine");
    return;
  }
  double worst = 0.0;
  std::vector<double> times;
  for (auto _ : state) {
    while (engine.NextIsCycleEnd()) engine.zoomer->Frame();
    const auto start = std::chrono::steady_clock::now();
    engine.zoomer->Frame();
    const double seconds = Seconds(std::chrono::steady_clock::now() - start);
    worst = std::max(worst, seconds);
    times.push_back(seconds);
    state.SetIterationTime(seconds);
  }
  state.counters["worst_ms"] = worst * 1000.0;
  state.counters["p99_ms"] = P99Ms(times);
}

// Time per presented frame of the call that ends a cycle.
void UploadFrame(benchmark::State& state) {
  Engine engine(static_cast<int>(state.range(0)));
  if (!engine.built) {
    state.SkipWithError("no engine");
    return;
  }
  const int frames = 1 + static_cast<int>(engine.zoomer->UploadFrames());
  double worst = 0.0;
  std::vector<double> times;
  auto last = std::chrono::steady_clock::now();
  engine.zoomer->window.presented = [&] {
    const auto now = std::chrono::steady_clock::now();
    worst = std::max(worst, Seconds(now - last));
    times.push_back(Seconds(now - last));
    last = now;
  };
  for (auto _ : state) {
    while (!engine.NextIsCycleEnd()) engine.zoomer->Frame();
    const auto start = std::chrono::steady_clock::now();
    last = start;
    engine.zoomer->Frame();
    state.SetIterationTime(Seconds(std::chrono::steady_clock::now() - start) / frames);
  }
  engine.zoomer->window.presented = nullptr;
  state.counters["frames_per_call"] = frames;
  state.counters["worst_ms"] = worst * 1000.0;
  state.counters["p99_ms"] = P99Ms(times);
}

// The strip the next frame would make, expanded and converted as Frame does, undrawn.
void StripSynthesis(benchmark::State& state) {
  Engine engine(static_cast<int>(state.range(0)));
  if (!engine.built) {
    state.SkipWithError("no engine");
    return;
  }
  Zoomer& z = *engine.zoomer;
  double worst = 0.0;
  std::vector<double> times;
  for (auto _ : state) {
    const uint32_t r = z.stripRow;
    const uint32_t end = z.StripEnd(r);
    const auto start = std::chrono::steady_clock::now();
    engine.picture->Expand(r, end - 1);
    engine.picture->ConvertRows(2 * r, 2 * end - 1);
    const double seconds = Seconds(std::chrono::steady_clock::now() - start);
    worst = std::max(worst, seconds);
    times.push_back(seconds);
    state.SetIterationTime(seconds);
    z.Frame();
  }
  state.counters["worst_ms"] = worst * 1000.0;
  state.counters["p99_ms"] = P99Ms(times);
}

// The tiles of one upload frame into the back set, as the engine sends them, undrawn: the
// calls' own time, which is the copy on Mesa (its glTexSubImage2D copies before it returns);
// the frame's drawing then finishes the points with the plane.
void TileUploads(benchmark::State& state) {
  Engine engine(static_cast<int>(state.range(0)));
  if (!engine.built) {
    state.SkipWithError("no engine");
    return;
  }
  TexPlane& plane = engine.zoomer->plane;
  // Against the same tiles kept in the plane's own GL_RGB5_A1, as every size had them before.
  if (state.range(1) != 0) {
    const int columns = plane.columns, rows = plane.rows;
    const int tileWidth = plane.tileWidth, tileHeight = plane.tileHeight;
    plane.Destroy();
    plane.storage = GL_RGB5_A1;
    if (!plane.Create(columns, rows, tileWidth, tileHeight, engine.picture.get())) {
      state.SkipWithError("no plane");
      return;
    }
  }
  GLint storage = 0;
  glBindTexture(GL_TEXTURE_2D, plane.back[0]);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &storage);
  const int per = engine.zoomer->tilesPerUpload;
  int tile = 0;
  double worst = 0.0;
  std::vector<double> times;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < per; ++i, tile = (tile + 1) % plane.Tiles()) {
      plane.UploadTile(tile % plane.columns, tile / plane.columns, engine.picture.get());
      glBegin(GL_POINTS);
      glVertex3f(0.0f, 0.0f, 0.0f);
      glEnd();
    }
    const double seconds = Seconds(std::chrono::steady_clock::now() - start);
    worst = std::max(worst, seconds);
    times.push_back(seconds);
    state.SetIterationTime(seconds);
    if (tile % per == 0) glFinish();  // outside the timing: the points do not pile up
  }
  state.counters["tiles"] = per;
  state.counters["rgb5_a1"] = storage == GL_RGB5_A1;
  state.counters["worst_ms"] = worst * 1000.0;
  state.counters["p99_ms"] = P99Ms(times);
}

// The engine's share of every frame of two cycles: from the present of the frame before to
// the end of this frame's drawing calls, which is the strip's synthesis, the tiles sent, and
// the plane's calls, but not the driver's finishing of the frame (the drawing itself, which
// follows the window's pixels). "worst_ms" is the worst frame of the two cycles.
void EngineShare(benchmark::State& state) {
  Engine engine(static_cast<int>(state.range(0)));
  if (!engine.built) {
    state.SkipWithError("no engine");
    return;
  }
  Zoomer& z = *engine.zoomer;
  auto last = std::chrono::steady_clock::now();
  std::vector<double> times;
  z.window.overlay = [&] { times.push_back(Seconds(std::chrono::steady_clock::now() - last)); };
  z.window.presented = [&] { last = std::chrono::steady_clock::now(); };
  for (auto _ : state) {
    while (z.stripRow != 0) z.Frame();
    const size_t before = times.size();
    last = std::chrono::steady_clock::now();
    const uint32_t end = z.cycles + 2;
    while (z.cycles < end) z.Frame();
    double sum = 0.0;
    for (size_t i = before; i < times.size(); ++i) sum += times[i];
    state.SetIterationTime(sum / static_cast<double>(times.size() - before));
  }
  z.window.overlay = nullptr;
  z.window.presented = nullptr;
  state.counters["frames"] = static_cast<double>(times.size());
  state.counters["worst_ms"] = *std::max_element(times.begin(), times.end()) * 1000.0;
  state.counters["p99_ms"] = P99Ms(times);
}

BENCHMARK(StripFrame)->ArgName("detail")->DenseRange(0, 4)->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(UploadFrame)->ArgName("detail")->DenseRange(0, 4)->UseManualTime()
    ->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(EngineShare)->ArgName("detail")->DenseRange(0, 4)->UseManualTime()
    ->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(StripSynthesis)->ArgName("detail")->DenseRange(0, 4)->UseManualTime()
    ->Unit(benchmark::kMillisecond)->Iterations(400);
BENCHMARK(TileUploads)->ArgNames({"detail", "parts_storage"})
    ->ArgsProduct({{0, 1, 2, 3, 4}, {0}})->Args({3, 1})->Args({4, 1})->UseManualTime()
    ->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
