#pragma once
// The renderer's command line. Still-picture options are parsed here; options of the zoom
// mode go to TakeZoomOption, and any of them (--frames above all) turns the run into a zoom;
// --replay anywhere hands the whole command line to the replay mode.

#include <cstdint>
#include <string>

#include "tools/render/replay_options.h"
#include "tools/render/zoom_options.h"

struct StillOptions {
  uint32_t width = 768;  // --detail low|medium|high or --size WxH
  uint32_t height = 512;
  bool seedGiven = false;
  uint32_t seed = 0;  // the current time when not given
  uint32_t cycles = 20;
  bool focusGiven = false;  // otherwise width/4, height/4
  int32_t focusX = 0;
  int32_t focusY = 0;
  uint32_t strip = 2;  // window rows per Expand call
  OutputTargets outputs;  // the files of the final picture
  bool quiet = false;  // no progress line
};

struct RenderArguments {
  StillOptions still;
  ZoomModeOptions zoom;
  bool zoomMode = false;
  std::string firstStillOnly;  // the first option given that only a still picture uses
  bool sizeGiven = false;      // --size after any --detail
  ReplayOptions replay;
  bool replayMode = false;     // --replay: a recorded flight, which sets everything else
};

enum class ParseOutcome { Run, Help, Version, Bad };

// Bad: *error is the one line to show (without the program name).
ParseOutcome ParseRenderArguments(int argc, char** argv, RenderArguments* arguments,
                                  std::string* error);

// The help text: still options, then those of the zoom mode.
std::string RenderUsage();

// Bytes a still picture of this size needs in memory (both HSV pictures, the display
// picture and the PNG rows), saturating rather than wrapping.
uint64_t StillPictureBytes(uint32_t width, uint32_t height);
