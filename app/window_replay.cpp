/*
 * Plays a recorded flight back through a Zoomer, one segment at a time. Load reads and checks the
 * whole flight; Seed and Preset then give what the current segment's picture is built from, Built
 * starts the player on it, and BeforeFrame checks it ahead of a frame. When BeforeFrame answers
 * NextSegment, StartNextSegment moves the index on and the round begins again with a new build.
 * The buildExpected flag tells the replay's own builds from others, which end it.
 */
#include "app/window_replay.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "diag/debug_console.h"
#include "zoom/choices.h"
#include "zoom/zoomer.h"

namespace {

// The detail level that gives a picture size, or -1 for a size the window never uses.
int DetailFor(int width, int height) {
  for (const Choice& level : kDetailChoices) {
    if (width == level.width && height == level.height) return level.value;
  }
  return -1;
}

}  // namespace

void WindowReplay::Clear() {
  // The player was handed the address of a segment inside flight, so it stops before flight is
  // replaced.
  player.Stop();
  flight = Flight{};
  segment = 0;
  active = false;
  buildExpected = false;
}

bool WindowReplay::Load(const std::string& file, std::string* error) {
  Clear();
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    *error = "cannot read " + file + ": " + std::strerror(errno);
    return false;
  }
  if (!ReadFlight(in, &flight, error)) {
    *error = file + " " + *error;
    return false;
  }
  if (flight.segments.empty()) {
    *error = file + " holds no flight";
    return false;
  }
  for (size_t i = 0; i < flight.segments.size(); ++i) {
    const FlightSegment& s = flight.segments[i];
    // Checking every segment here refuses the flight up front instead of partway through, and
    // means Preset's own DetailFor lookup finds a level.
    if (DetailFor(s.pictureWidth, s.pictureHeight) < 0 || s.pace != PaceMode::DETAIL) {
      *error = file + ": segment " + std::to_string(i + 1) + " has a " +
               std::to_string(s.pictureWidth) + "x" + std::to_string(s.pictureHeight) +
               " picture, which the window does not show (zoomscape-render --replay draws it)";
      return false;
    }
  }
  segment = 0;
  active = true;
  buildExpected = true;
  return true;
}

uint32_t WindowReplay::Seed() const { return flight.segments[segment].seed; }

void WindowReplay::Preset(Settings* s) const {
  const FlightSegment& f = flight.segments[segment];
  s->Speed = static_cast<int32_t>(f.speed);
  s->Steer = static_cast<int32_t>(f.steer);
  s->Filter = static_cast<int32_t>(f.filter);
  s->Detail = DetailFor(f.pictureWidth, f.pictureHeight);
  // A window of one of the menu's sizes is made again; any other size (a window dragged
  // larger, the desktop's fullscreen) is the user's to choose, and the plane fits it.
  for (const Choice& size : kWindowSizes) {
    if (f.windowWidth == size.width && f.windowHeight == size.height) {
      s->XRes = size.value;
      s->FullScreen = 0;
    }
  }
}

bool WindowReplay::Built(Zoomer* zoomer, DebugConsole* console) {
  if (!active) return false;
  // Load and StartNextSegment each announce one build, and the flag is used up below; a second
  // build without a new announcement ends the replay.
  if (!buildExpected) {
    End(console, "ended by a new display or detail");
    return false;
  }
  buildExpected = false;
  const FlightSegment& f = flight.segments[segment];
  if (f.grown != 0) zoomer->GrowStart(f.grown);
  player.Start(zoomer, &f);
  if (console != nullptr) {
    console->Printf("replay: segment %u of %u, seed %u \n", static_cast<unsigned>(segment + 1),
                    static_cast<unsigned>(flight.segments.size()), f.seed);
  }
  return true;
}

WindowReplay::Step WindowReplay::BeforeFrame(DebugConsole* console) {
  if (!active || !player.Playing()) return Step::Frame;
  // Tested before Finished, so a difference found at a segment's end is reported rather than
  // passed over.
  if (player.Differs()) {
    const std::string why = "cycle " + std::to_string(player.DifferingCycle()) + " of segment " +
                            std::to_string(segment + 1) + ": picture differs from the recording";
    End(console, why.c_str());
    return Step::Frame;
  }
  if (player.Overridden()) {
    End(console, "ended by a change of speed, steering or filter");
    return Step::Frame;
  }
  if (player.Finished()) {
    // With three segments, index 1 gives 2 < 3 and goes on; index 2 gives 3 >= 3 and ends.
    if (segment + 1 >= flight.segments.size()) {
      End(console, "end of the flight");
      return Step::Frame;
    }
    player.Stop();
    return Step::NextSegment;
  }
  player.ApplyDue();
  return Step::Frame;
}

void WindowReplay::StartNextSegment() {
  // Not range-checked: call it only after NextSegment, which BeforeFrame returns only when another
  // segment follows.
  segment += 1;
  buildExpected = true;
}

void WindowReplay::End(DebugConsole* console, const char* why) {
  player.Stop();
  active = false;
  if (console != nullptr) console->Printf("replay: %s; the pointer steers from here \n", why);
}
