#pragma once
// The options of the renderer's replay mode, which draws a recorded flight: what they hold,
// how they are read from the command line, and their help lines. A flight sets the seed,
// the picture, the steering and everything else the zoom options would; what is left to
// choose is the frame size, the stretch of the flight and where the frames go.

#include <cstdint>
#include <string>

#include "tools/render/render_output.h"

struct ReplayOptions {
  std::string flightFile;
  bool windowGiven = false;  // otherwise the window size of the first segment drawn
  int windowWidth = 0;
  int windowHeight = 0;
  // The stretch drawn, in cycles of the whole flight counted from 0, segment after segment;
  // both ends included.
  uint32_t fromCycle = 0;
  uint32_t toCycle = 4294967295u;
  OutputTargets outputs;  // where the frames go
  bool quiet = false;     // no progress line
};

// Whether the command line asks for a replay (names --replay anywhere).
bool AsksForReplay(int argc, char** argv);

// Reads the whole command line of a replay; false with *error, the one line to show. Any
// option of the other modes is refused, since the flight decides what it would set.
bool ParseReplayArguments(int argc, char** argv, ReplayOptions* options, std::string* error);

// The usage lines of the replay options, for the renderer's help text.
std::string ReplayUsage();
