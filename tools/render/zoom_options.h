#pragma once
// The options of the renderer's zoom mode: what they hold, how each is read from the
// command line, which go together, the cursor path file, and their help lines.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/render/render_output.h"
#include "zoom/modes.h"

struct ZoomModeOptions {
  int frames = 0;  // frames to write; the mode runs when this is given
  int windowWidth = 640;
  int windowHeight = 480;
  int detail = 0;  // a DetailLevel, whose picture size kDetailChoices gives
  uint32_t pictureWidth = 0;  // --size instead of the detail's; 0 when not given
  uint32_t pictureHeight = 0;
  bool seedGiven = false;  // otherwise the current time, shown with the progress
  uint32_t seed = 0;
  bool cursorGiven = false;  // otherwise the centre of the window
  int cursorX = 0;
  int cursorY = 0;
  std::string pathFile;  // one "X Y" line per cycle, client pixels
  uint32_t speed = 2;
  PaceMode pace = PaceMode::DETAIL;  // --pace
  SteerMode steer = SteerMode::LINEAR;
  FilterMode filter = FilterMode::NEAREST;
  OutputTargets outputs;  // where the frames go
  bool quiet = false;     // no progress line
  bool autopilot = false; // the autopilot steers, from the first cycle on
  int threads = 0;  // frame writers and rasteriser; 0: the machine's choice
};

enum class ZoomOption { NotMine, Taken, Bad };

// Takes the zoom option at argv[*i] and, for options with a value, the value after it,
// advancing *i past what it used. Bad: *error says what was wrong.
ZoomOption TakeZoomOption(int argc, char** argv, int* i, ZoomModeOptions* options,
                          std::string* error);

// Checks the options that only make sense together, and that the picture and the frames
// fit in the memory the machine has available; false with *error.
bool CheckZoomOptions(const ZoomModeOptions& options, std::string* error);

// Reads a cursor path: one "X Y" pair per line; blank lines are skipped. False with *error on
// a line that is not two integers, or on a file that cannot be read or holds no pair.
bool ReadCursorPath(const std::string& file, std::vector<std::pair<int, int>>* path,
                    std::string* error);

// The usage lines of the zoom options, for the renderer's help text.
std::string ZoomModeUsage();

// Bytes a zoom at these sizes needs at most: both HSV pictures, the display picture, both
// texture sets, the frame buffers of the context and of the writers. Saturates.
uint64_t ZoomModeBytes(const ZoomModeOptions& options);
