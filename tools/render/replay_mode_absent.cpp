// The replay mode's entry points for a build without the zoom engine or the flight
// player: --replay is recognised and refused with one line.

#include <cstring>

#include "tools/render/replay_mode.h"

bool AsksForReplay(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--replay") == 0) return true;
  }
  return false;
}

bool ParseReplayArguments(int, char**, ReplayOptions*, std::string* error) {
  *error = "--replay: the replay mode is not part of this build";
  return false;
}

int RunReplayMode(const ReplayOptions&) { return 1; }

std::string ReplayUsage() { return ""; }
