// The zoom mode's entry points for a build without the zoom engine: its options are
// recognised and refused with one line.

#include "tools/render/zoom_mode.h"

#include <cstring>

ZoomOption TakeZoomOption(int, char** argv, int* i, ZoomModeOptions*, std::string* error) {
  static const char* const names[] = {"--frames", "--window", "--cursor", "--path",  "--speed",
                                      "--steer",  "--filter", "--frames-dir", "--y4m", "--threads",
                                      "--autopilot"};
  for (const char* name : names) {
    if (std::strcmp(argv[*i], name) == 0) {
      *error = std::string(name) + ": the zoom mode is not part of this build";
      return ZoomOption::Bad;
    }
  }
  return ZoomOption::NotMine;
}

bool CheckZoomOptions(const ZoomModeOptions&, std::string*) { return true; }

int RunZoomMode(const ZoomModeOptions&) { return 1; }

std::string ZoomModeUsage() { return ""; }
