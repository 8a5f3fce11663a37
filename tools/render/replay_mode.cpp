#include "tools/render/replay_mode.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "flight/flight_file.h"
#include "flight/flight_player.h"
#include "image/pix16.h"
#include "tools/render/frame_sink.h"
#include "tools/render/offscreen_window.h"
#include "tools/render/progress.h"
#include "zoom/zoomer.h"

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "zoomscape-render: %s\n", message.c_str());
  return 1;
}

// Status 2 is for a flight or stretch that cannot be used; from the opening of the window on,
// errors go through Fail with status 1.
int Refuse(const std::string& message) {
  std::fprintf(stderr, "zoomscape-render: %s\n", message.c_str());
  return 2;
}

bool LoadFlight(const std::string& file, Flight* flight, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    *error = "cannot read " + file + ": " + std::strerror(errno);
    return false;
  }
  if (ReadFlight(in, flight, error)) return true;
  *error = file + " " + *error;
  return false;
}

// The plane's tiles for a picture: 256 x 256 each, the last column and row cut short.
int TilesFor(const FlightSegment& segment) {
  // Rounds up on both sides: 1000x512 takes 4 columns, the last 232 wide, and 2 rows, so 8 tiles.
  return ((segment.pictureWidth + 255) / 256) * ((segment.pictureHeight + 255) / 256);
}

// Where each segment's cycles start in the flight's count, and the frames of a stretch.
struct Stretch {
  std::vector<uint32_t> firstCycle;  // per segment
  uint32_t cycles = 0;               // in the whole flight
  uint32_t from = 0;
  uint32_t to = 0;
  size_t firstSegment = 0;  // the one that holds `from`
  uint64_t frames = 0;
};

// Segments of 10 and 5 cycles start at 0 and 10; from 12 to the default end then gives
// firstSegment 1 and to 14. When from lies past the flight, firstSegment stays 0 and the caller
// must refuse the stretch before using it.
Stretch PlanStretch(const Flight& flight, const ReplayOptions& options) {
  Stretch s;
  for (const FlightSegment& segment : flight.segments) {
    s.firstCycle.push_back(s.cycles);
    s.cycles += FlightPlayer::CycleCount(segment);
  }
  s.from = options.fromCycle;
  // Without the test for 0, cycles - 1 would wrap round to 4294967295.
  s.to = s.cycles == 0 ? 0 : std::min(options.toCycle, s.cycles - 1);
  for (size_t i = 0; i < flight.segments.size(); ++i) {
    const FlightSegment& segment = flight.segments[i];
    const uint32_t first = s.firstCycle[i];
    const uint32_t count = FlightPlayer::CycleCount(segment);
    if (s.from >= first && s.from < first + count) s.firstSegment = i;
    for (uint32_t c = 0; c < count; ++c) {
      if (first + c >= s.from && first + c <= s.to) {
        s.frames += FlightPlayer::FramesOfCycle(segment, c, TilesFor(segment));
      }
    }
  }
  return s;
}

// Draws one segment's part of the stretch; false with *error, or with `differs` set.
class SegmentPlay {
 public:
  SegmentPlay(OffscreenWindow& window, int width, int height, FrameSink& sink,
              Progress& progress, int& written)
      : window(window), width(width), height(height), sink(sink), progress(progress),
        written(written) {}

  bool Play(const FlightSegment& segment, uint32_t firstCycle, uint32_t from, uint32_t to,
            std::string* error) {
    auto picture = std::make_unique<Pix16>();
    auto zoomer = std::make_unique<Zoomer>();
    zoomer->SetImage(picture.get());
    if (!BuildForSegment(zoomer.get(), segment, width, height)) {
      *error = "Zoomer::Create() failure";
      return false;
    }
    // The recording's pacing shaped no picture; here frames go out as fast as they render.
    zoomer->SetSync(SyncMode::NONE);
    zoomer->window.width = width;
    zoomer->window.height = height;
    zoomer->window.hWnd = window.hWnd;
    zoomer->window.hDC = window.hDC;
    zoomer->window.cursorHeld = true;
    zoomer->window.heldCursor = POINT{width / 2, height / 2};
    sink.Serve(zoomer->window);
    bool failed = false;
    zoomer->window.presented = [&] {
      const uint32_t cycle = firstCycle + zoomer->cycles;
      if (failed || cycle < from || cycle > to) return;
      if (!sink.Take(written, error)) {
        failed = true;
        return;
      }
      ++written;
      progress.Update(written);
    };
    FlightPlayer player;
    player.Start(zoomer.get(), &segment);
    while (!player.Finished() && !player.Differs() && !failed &&
           firstCycle + zoomer->cycles <= to && !(stopped = window.CloseRequested())) {
      player.ApplyDue();
      zoomer->Frame();
    }
    differs = player.Differs();
    differingCycle = player.DifferingCycle();
    player.Stop();
    zoomer->window.presented = nullptr;
    sink.Release(zoomer->window);
    zoomer->Destroy();
    return !failed && !differs && !stopped;
  }

  bool differs = false;
  // Asked to end between two frames (a signal): what is written so far is whole.
  bool stopped = false;
  uint32_t differingCycle = 0;

 private:
  OffscreenWindow& window;
  const int width;
  const int height;
  FrameSink& sink;
  Progress& progress;
  int& written;
};

}  // namespace

int RunReplayMode(const ReplayOptions& options) {
  Flight flight;
  std::string error;
  if (!LoadFlight(options.flightFile, &flight, &error)) return Refuse(error);
  const Stretch stretch = PlanStretch(flight, options);
  if (stretch.cycles == 0) return Refuse(options.flightFile + " holds no finished cycle");
  if (stretch.from >= stretch.cycles) {
    return Refuse("--from-cycle " + std::to_string(stretch.from) + " is past the flight's last cycle, " +
                  std::to_string(stretch.cycles - 1));
  }
  const FlightSegment& opening = flight.segments[stretch.firstSegment];
  const int w = options.windowGiven ? options.windowWidth : opening.windowWidth;
  const int h = options.windowGiven ? options.windowHeight : opening.windowHeight;

  OffscreenWindow window;
  if (!window.Open(w, h, &error)) return Fail(error);
  if (!HasExtension("GL_EXT_packed_pixels")) return Fail("GL_EXT_packed_pixels not supported");
  SetDrawingState(w, h);
  FrameSink sink(w, h, options.outputs);
  if (!sink.Open(&error)) return Fail(error);
  const int total = static_cast<int>(std::min<uint64_t>(stretch.frames, 2147483647));
  Progress progress(options.quiet, total);

  int written = 0;
  SegmentPlay play(window, w, h, sink, progress, written);
  for (size_t i = stretch.firstSegment; i < flight.segments.size(); ++i) {
    const uint32_t first = stretch.firstCycle[i];
    if (first > stretch.to) break;
    if (play.Play(flight.segments[i], first, stretch.from, stretch.to, &error)) continue;
    if (play.stopped) {
      if (!sink.Close(&error)) return Fail(error);
      progress.Stopped(written);
      return 1;  // the process then ends by the signal that asked for the end
    }
    // The progress line is left unfinished: the reason goes on a line of its own.
    if (!options.quiet && written > 0) std::fputc('\n', stderr);
    if (!play.differs) return Fail(error);
    std::string cycle = "cycle " + std::to_string(play.differingCycle) + " of segment " +
                        std::to_string(i + 1);
    if (first != 0) cycle += " (cycle " + std::to_string(first + play.differingCycle) + " of the flight)";
    sink.Close(&error);
    return Fail(options.flightFile + ": " + cycle + ": picture differs from the recording");
  }
  // The count ahead is worked out from the flight; should the engine have drawn another
  // number, the progress line still gets its end.
  if (!options.quiet && written != total) std::fputc('\n', stderr);
  if (!sink.Close(&error)) return Fail(error);
  return 0;
}
