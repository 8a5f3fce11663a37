#pragma once
// The renderer's zoom mode: the zoom drawn the way the window would show it, frame by frame,
// on an off-screen OpenGL context, and written out as numbered PNG files or as a YUV4MPEG2
// stream.

#include <cstdint>
#include <string>
#include <vector>

#include "zoom/modes.h"

struct ZoomModeOptions {
  int frames = 0;  // frames to write; the mode runs when this is given
  int windowWidth = 640;
  int windowHeight = 480;
  int detail = 0;  // 0 low (768x512), 1 medium (1024x768), 2 high (1280x1024)
  bool seedGiven = false;  // otherwise the current time, shown with the progress
  uint32_t seed = 0;
  bool cursorGiven = false;  // otherwise the centre of the window
  int cursorX = 0;
  int cursorY = 0;
  std::string pathFile;  // one "X Y" line per cycle, client pixels
  uint32_t speed = 2;
  SteerMode steer = SteerMode::LINEAR;
  FilterMode filter = FilterMode::NEAREST;
  std::string framesDir;  // numbered PNG files
  std::string y4mFile;    // "-" for standard output
  bool quiet = false;     // no progress line
  bool autopilot = false; // the autopilot steers, from the first cycle on
};

enum class ZoomOption { NotMine, Taken, Bad };

// Takes the zoom option at argv[*i] and, for options with a value, the value after it,
// advancing *i past what it used. Bad: *error says what was wrong.
ZoomOption TakeZoomOption(int argc, char** argv, int* i, ZoomModeOptions* options,
                          std::string* error);

// Checks the options that only make sense together; false with *error.
bool CheckZoomOptions(const ZoomModeOptions& options, std::string* error);

// Reads a cursor path: one "X Y" pair per line; blank lines are skipped. False with *error on
// a line that is not two integers, or on a file that cannot be read or holds no pair.
bool ReadCursorPath(const std::string& file, std::vector<std::pair<int, int>>* path,
                    std::string* error);

// Renders the frames and writes them; returns the exit status, as the still mode does: 0
// done, 1 when the context, the engine or an output fails, 2 for a path file that cannot
// be used; a line on standard error says why.
int RunZoomMode(const ZoomModeOptions& options);

// The usage lines of the zoom options, for the renderer's help text.
const char* ZoomModeUsage();
