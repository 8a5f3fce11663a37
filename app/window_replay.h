#pragma once
// zoomscape --replay: the window plays a recorded flight. Each segment is built as it was
// recorded (seed, detail, speed, steering, filter, and the window size where it is one the
// menu offers); each cycle's focus comes from the file instead of the pointer; the
// recorded changes are made at their cycle and frame; every finished picture is checked
// against the recording. The replay ends, with a console line, and the pointer steers
// from then on, when the flight is over, when a picture differs from the recording, or
// when the user changes what the flight decides (speed, steering, filter, a new display or
// detail). Pausing, single steps and everything else stay as they are.

#include <cstdint>
#include <string>

#include "app/settings.h"
#include "flight/flight_file.h"
#include "flight/flight_player.h"

class DebugConsole;
class Zoomer;

class WindowReplay {
 public:
  // Reads the flight; false with *error, the line to show ("FILE line N: ...").
  bool Load(const std::string& file, std::string* error);
  // No flight: every call below then does nothing.
  void Clear();
  // The flight is still being played.
  bool Active() const { return active; }

  // The first segment's seed, and its settings over *s for the build that comes next.
  uint32_t Seed() const;
  void Preset(Settings* s) const;

  // Every build of the engine. The one the replay asked for plays its segment, its start
  // grown as recorded, and is true; any other (the user chose a display or a detail) ends
  // the replay.
  bool Built(Zoomer* zoomer, DebugConsole* console);

  // What the shell does before a frame.
  enum class Step { Frame, NextSegment };
  // Ends the replay when it is over or no longer trusted, makes the changes that are due,
  // and asks for the next segment's build once a segment has been played to its end.
  Step BeforeFrame(DebugConsole* console);
  // Before the build of the next segment that BeforeFrame asked for.
  void StartNextSegment();

 private:
  void End(DebugConsole* console, const char* why);

  Flight flight;
  size_t segment = 0;
  bool active = false;
  bool buildExpected = false;  // the next build is the replay's own
  FlightPlayer player;
};
