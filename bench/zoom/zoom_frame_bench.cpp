// One Zoomer::Frame at each detail level, drawn into a 640x480 off-screen surface with no
// pacing: strip frames (one strip expanded, converted and drawn) apart from the call that
// ends a cycle (the last strip and one upload per tile, each with a frame of its own).
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <chrono>
#include <memory>

#include "image/pix16.h"
#include "platform/testgl/offscreen_gl.h"
#include "zoom/zoomer.h"

namespace {

constexpr int kWindowWidth = 640;
constexpr int kWindowHeight = 480;

struct Detail {
  int width, height;
};
constexpr Detail kDetails[] = {{768, 512}, {1024, 768}, {1280, 1024}};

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
    built = zoomer->Create(kWindowWidth, kWindowHeight, kDetails[detail].width,
                           kDetails[detail].height);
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
  for (auto _ : state) {
    while (engine.NextIsCycleEnd()) engine.zoomer->Frame();
    const auto start = std::chrono::steady_clock::now();
    engine.zoomer->Frame();
    state.SetIterationTime(Seconds(std::chrono::steady_clock::now() - start));
  }
}

// Time per presented frame of the call that ends a cycle.
void UploadFrame(benchmark::State& state) {
  Engine engine(static_cast<int>(state.range(0)));
  if (!engine.built) {
    state.SkipWithError("no engine");
    return;
  }
  const int frames = 1 + engine.zoomer->Tiles();
  for (auto _ : state) {
    while (!engine.NextIsCycleEnd()) engine.zoomer->Frame();
    const auto start = std::chrono::steady_clock::now();
    engine.zoomer->Frame();
    state.SetIterationTime(Seconds(std::chrono::steady_clock::now() - start) / frames);
  }
  state.counters["frames_per_call"] = frames;
}

BENCHMARK(StripFrame)->ArgName("detail")->DenseRange(0, 2)->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(UploadFrame)->ArgName("detail")->DenseRange(0, 2)->UseManualTime()
    ->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
