// One Zoomer::Frame at each detail level, drawn into a 640x480 off-screen surface with no
// pacing: strip frames (one strip expanded, converted and drawn) apart from the call that
// ends a cycle (the last strip and one upload per tile, each with a frame of its own). Then
// the screen detail's pictures of a 1920x1080 and a 3840x2160 window at the screen pace
// (detail 3 and 4), whose upload frames send several tiles each; "worst_ms" is the longest
// single frame seen, the figure a frame rate has to hold.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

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

void StripFrame(benchmark::State& state) {
  Engine engine(static_cast<int>(state.range(0)));
  if (!engine.built) {
    state.SkipWithError("no engine");
    return;
  }
  double worst = 0.0;
  for (auto _ : state) {
    while (engine.NextIsCycleEnd()) engine.zoomer->Frame();
    const auto start = std::chrono::steady_clock::now();
    engine.zoomer->Frame();
    const double seconds = Seconds(std::chrono::steady_clock::now() - start);
    worst = std::max(worst, seconds);
    state.SetIterationTime(seconds);
  }
  state.counters["worst_ms"] = worst * 1000.0;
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
  auto last = std::chrono::steady_clock::now();
  engine.zoomer->window.presented = [&] {
    const auto now = std::chrono::steady_clock::now();
    worst = std::max(worst, Seconds(now - last));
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
}

BENCHMARK(StripFrame)->ArgName("detail")->DenseRange(0, 4)->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(UploadFrame)->ArgName("detail")->DenseRange(0, 4)->UseManualTime()
    ->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
