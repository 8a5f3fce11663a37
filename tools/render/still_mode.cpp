#include "tools/render/still_mode.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>

#include "image/pix16.h"

namespace {

// The one picture of the run, as in the program.
Pix16 picture;

int Refuse(const std::string& message) {
  std::fprintf(stderr, "zoomscape-render: %s\n", message.c_str());
  return 2;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "zoomscape-render: %s\n", message.c_str());
  return 1;
}

// The line the zoom mode shows, for the cycles of a still: on standard error, rewritten in
// place at most four times a second, ended when the last cycle is done. It counts within a
// cycle too, so that a large picture's long cycles still show it moving.
class StillProgress {
 public:
  using Clock = std::chrono::steady_clock;
  StillProgress(bool quiet, uint32_t cycles) : quiet(quiet), cycles(cycles), start(Clock::now()) {}

  // `cycle` cycles done and `part` (0 to 1) of the next one.
  void Update(uint32_t cycle, double part) {
    const bool last = cycle >= cycles;
    const Clock::time_point now = Clock::now();
    if (quiet || (!last && now - shown < std::chrono::milliseconds(250))) return;
    shown = now;
    const double done = last ? cycles : cycle + part;
    const double seconds = std::chrono::duration<double>(now - start).count();
    std::fprintf(stderr, "\rzoomscape-render: %u/%u cycles, %3.0f%%, %.1f cycles/s", cycle, cycles,
                 cycles == 0 ? 100.0 : 100.0 * done / cycles, seconds > 0 ? done / seconds : 0.0);
    if (last) std::fputc('\n', stderr);
  }

 private:
  bool quiet;
  uint32_t cycles;
  Clock::time_point start;
  Clock::time_point shown{};
};

void RunCycle(const StillOptions& options, uint32_t cycle, Pix16* p, StillProgress* progress) {
  const int32_t fx = options.focusGiven ? options.focusX : static_cast<int32_t>(p->width / 4);
  const int32_t fy = options.focusGiven ? options.focusY : static_cast<int32_t>(p->height / 4);
  p->SetFocus(fx, fy);
  if (cycle >= 10) p->StepCycle();
  p->Swap();
  const uint32_t rows = p->height / 2;
  for (uint32_t a = 0; a < rows;) {
    const uint32_t n = options.strip < rows - a ? options.strip : rows - a;
    p->Expand(a, a + n - 1);
    p->ConvertRows(2 * a, 2 * (a + n) - 1);
    a += n;
    if (progress != nullptr) progress->Update(cycle, static_cast<double>(a) / rows);
  }
}

}  // namespace

bool SynthesiseStill(const StillOptions& options, Pix16* p, std::string* error) {
  StillProgress progress(options.quiet, options.cycles);
  progress.Update(0, 0.0);
  if (!p->SetSize(options.width, options.height)) {
    error->clear();  // SetSize has said why on standard error
    return false;
  }
  if (p->Display().pixels == nullptr) {
    *error = std::string("no display picture: ") + Image0Errors().Text();
    return false;
  }
  p->seed = options.seed;
  p->Fill(Pix16::FILL_CENTRE);
  p->SetCyclePeriods(3, 5, 7);
  p->ConvertAll();
  for (uint32_t c = 0; c < options.cycles; ++c) RunCycle(options, c, p, &progress);
  progress.Update(options.cycles, 0.0);
  return true;
}

int RunStillMode(const StillOptions& given) {
  StillOptions options = given;
  if (!options.seedGiven) {
    options.seed = static_cast<uint32_t>(std::time(nullptr));
    std::printf("zoomscape-render: seed %u\n", options.seed);
  }
  std::string error;
  if (!SynthesiseStill(options, &picture, &error)) {
    // A picture whose stores cannot be had is a size this machine cannot take.
    if (!error.empty()) return Refuse(error);
    return 2;
  }
  const int w = static_cast<int>(picture.Display().width);
  const int h = static_cast<int>(picture.Display().height);
  const OutputFrame frame{0, w, h, nullptr, &picture};
  for (const auto& [kind, target] : options.outputs.Chosen()) {
    const std::unique_ptr<RenderOutput> output = kind->make(target, w, h);
    if (!output->Open(&error) || !output->Write(frame, &error) || !output->Close(&error)) {
      return Fail(error);
    }
  }
  std::printf("zoomscape-render: %ux%u, seed %u, %u cycles", picture.width, picture.height,
              options.seed, options.cycles);
  for (const auto& chosen : options.outputs.Chosen()) std::printf(", wrote %s", chosen.second.c_str());
  std::printf("\n");
  return 0;
}
