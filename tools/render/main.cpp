// zoomscape-render: the synthesis without a display. By default a still picture after a
// number of picture cycles; with --frames, the zoom drawn frame by frame off-screen; with
// --replay, a flight recorded in the window drawn again.

#include <malloc.h>

#include <cstdio>
#include <string>

#include "tools/render/render_options.h"
#include "tools/render/replay_mode.h"
#include "tools/render/still_mode.h"
#include "tools/render/zoom_mode.h"
#include "zoomscape_version.h"

int main(int argc, char** argv) {
  // Mesa's software rasteriser takes the memory of every frame it draws from the heap and
  // frees it when the frame is done; by default the C library then hands the heap's top
  // back to the system, and the next frame faults all of it in afresh (at 3840x2160 most
  // of the drawing thread's own time). The renderer draws frame after frame for the whole
  // run, so the freed top is kept for the next one.
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_TOP_PAD, 64 << 20);
  RenderArguments arguments;
  std::string error;
  switch (ParseRenderArguments(argc, argv, &arguments, &error)) {
    case ParseOutcome::Help:
      std::fputs(RenderUsage().c_str(), stdout);
      return 0;
    case ParseOutcome::Version:
      std::fputs("zoomscape-render " ZOOMSCAPE_VERSION "\n", stdout);
      return 0;
    case ParseOutcome::Bad:
      std::fprintf(stderr, "zoomscape-render: %s\n", error.c_str());
      return 2;
    case ParseOutcome::Run:
      break;
  }
  if (arguments.replayMode) return RunReplayMode(arguments.replay);
  if (arguments.zoomMode) return RunZoomMode(arguments.zoom);
  return RunStillMode(arguments.still);
}
