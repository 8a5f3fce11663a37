// The page's flights: the one it records as it goes (in the page's memory file system, for
// the download and the link), and one it was handed to replay, every finished picture
// checked against the recorded hash as the renderer's replay checks it.
#include <algorithm>
#include <ctime>
#include <sstream>

#include "flight/flight_changes.h"
#include "web/page.h"
#include "web/page_bridge.h"

namespace {

// The page's own flight, in the memory file system the script reads it from.
const char* const kFlightPath = "/flight.txt";
// What wrote the flight: the page, at the version of the program it is built from.
const char* const kProgram = "zoomscape-web " ZOOMSCAPE_VERSION;


struct Recorder {
  FlightWriter writer;
  bool inSegment = false;
  bool stopped = false;
  FlightInForce last;
};

Recorder recorder;

int Size(int pixels) { return FlightSize(pixels); }

void Write(FlightEvent::Kind kind, int32_t a = 0, int32_t b = 0) {
  recorder.writer.Event({page.zoomer.cycles, page.zoomer.frame, kind, a, b});
}

void PictureFinished(uint32_t cycle) {
  if (!recorder.inSegment) return;
  const Pix16& p = page.picture;
  recorder.writer.Cycle({cycle, p.focusX, p.focusY, PictureHash(p)});
}

// Bad input ends in a fresh flight, so that the page always zooms.
void StartOver(const std::string& problem) {
  ShowProblem(problem);
  BuildFresh(static_cast<uint32_t>(std::time(nullptr)));
}

uint32_t CyclesBefore(size_t segment) {
  uint32_t cycles = 0;
  for (size_t i = 0; i < segment; ++i) cycles += FlightPlayer::CycleCount(page.replay.segments[i]);
  return cycles;
}

void PlaySegment(size_t index) {
  page.player.Stop();
  page.replaySegment = index;
  const FlightSegment& segment = page.replay.segments[index];
  Zoomer& z = page.zoomer;
  if (!BuildForSegment(&z, segment, page.width, page.height)) {
    StartOver(page.replayName + ": segment " + std::to_string(index + 1) +
              ": the zoom cannot be built for its " + std::to_string(segment.pictureWidth) + "x" +
              std::to_string(segment.pictureHeight) + " picture");
    return;
  }
  z.SetSync(SyncMode::NONE);
  page.autopilot = {};
  // What the page shows is recorded as its own flight again, replay and all.
  if (index == 0) StartRecording();
  RecordSegment();
  NoteBuild(segment.seed, segment.pictureWidth, segment.pictureHeight);
  page.player.Start(&z, &segment);
}

}  // namespace

bool StartRecording() {
  recorder.inSegment = false;
  recorder.stopped = page.paused;
  page.zoomer.window.pictureFinished = PictureFinished;
  return recorder.writer.Open(kFlightPath, kProgram, [](const std::string& line) {
    ShowProblem("the flight cannot be recorded: " + line);
  });
}

void RecordSegment() {
  const Zoomer& z = page.zoomer;
  FlightSegment s;
  s.seed = page.picture.seed;
  s.pictureWidth = static_cast<int>(page.picture.width);
  s.pictureHeight = static_cast<int>(page.picture.height);
  s.windowWidth = Size(page.width);
  s.windowHeight = Size(page.height);
  s.speed = z.speed;
  s.steer = z.steer;
  s.filter = z.filter;
  s.grown = z.grownCycles;
  s.pace = z.pace;
  recorder.writer.Segment(s);
  recorder.inSegment = true;
  recorder.last = {s.speed, s.steer, s.filter, s.windowWidth, s.windowHeight};
  if (recorder.stopped) Write(FlightEvent::Kind::Pause);
}

void RecordBeforeFrame() {
  if (!recorder.inSegment) return;
  const Zoomer& z = page.zoomer;
  const FlightInForce now{z.speed, z.steer, z.filter, Size(page.width), Size(page.height)};
  RecordChanges(&recorder.last, now, [](FlightEvent::Kind kind, int32_t a, int32_t b) { Write(kind, a, b); });
}

void RecordPause(bool stopped) {
  if (recorder.stopped == stopped) return;
  recorder.stopped = stopped;
  if (recorder.inSegment) Write(stopped ? FlightEvent::Kind::Pause : FlightEvent::Kind::Resume);
}

void TakeOfferedFlight() {
  std::string text, from, problem;
  if (!TakeOffered(&text, &from, &problem)) return;
  if (!problem.empty()) {
    StartOver(problem);
    return;
  }
  Flight flight;
  std::string error;
  std::istringstream in(text);
  if (!ReadFlight(in, &flight, &error)) {
    StartOver(from + ": " + error);
    return;
  }
  uint32_t cycles = 0;
  for (const FlightSegment& s : flight.segments) cycles += FlightPlayer::CycleCount(s);
  if (cycles == 0) {
    StartOver(from + " holds no finished cycle");
    return;
  }
  page.replay = std::move(flight);
  page.replayName = from;
  ShowNotice("replaying " + from);
  PlaySegment(0);
}

void FollowReplay() {
  FlightPlayer& player = page.player;
  if (!player.Playing()) return;
  const size_t index = page.replaySegment;
  if (player.Differs()) {
    const uint32_t first = CyclesBefore(index);
    std::string cycle = "cycle " + std::to_string(player.DifferingCycle()) + " of segment " +
                        std::to_string(index + 1);
    if (first != 0) {
      cycle += " (cycle " + std::to_string(first + player.DifferingCycle()) + " of the flight)";
    }
    StartOver(page.replayName + ": " + cycle + ": picture differs from the recording");
    return;
  }
  if (player.Overridden()) {
    player.Stop();
    ShowNotice("the replay ends here: the steering is yours");
    return;
  }
  if (!player.Finished()) return;
  if (index + 1 < page.replay.segments.size()) {
    PlaySegment(index + 1);
    return;
  }
  player.Stop();
  const uint32_t cycles = CyclesBefore(page.replay.segments.size());
  ShowNotice("replayed " + std::to_string(cycles) + " cycles, every picture as recorded");
}
