// zoomscape-render: the synthesis without a display. By default a still picture after a
// number of picture cycles; with --frames, the zoom drawn frame by frame off-screen; with
// --replay, a flight recorded in the window drawn again.

#include <cstdio>
#include <string>

#include "tools/render/render_options.h"
#include "tools/render/replay_mode.h"
#include "tools/render/still_mode.h"
#include "tools/render/zoom_mode.h"

int main(int argc, char** argv) {
  RenderArguments arguments;
  std::string error;
  switch (ParseRenderArguments(argc, argv, &arguments, &error)) {
    case ParseOutcome::Help:
      std::fputs(RenderUsage().c_str(), stdout);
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
