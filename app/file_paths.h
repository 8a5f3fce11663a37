#pragma once
// Where the run keeps its files. This is the one place that decides the paths of the
// settings file and the log; nothing else builds a path.

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/command_line.h"

struct FilePaths {
  std::string config = "zoomscape.config";  // read at start, written by "save settings"
  std::string log = "zoomscape.log";        // empty: the run writes no log
  std::vector<std::string> folders;         // made at start when missing (the user's own)
};

// The files of this run; the current folder's until start-up decides.
extern FilePaths filePaths;

// Looks up an environment variable; null when it is not set.
using Environment = std::function<const char*(const char*)>;

// The paths the options ask for: with none, the current folder's names; with --user-dirs,
// $XDG_CONFIG_HOME/zoomscape/zoomscape.config and $XDG_STATE_HOME/zoomscape/zoomscape.log
// (by default under ~/.config and ~/.local/state). --config, --log and --no-log go over both.
FilePaths DecideFilePaths(const StartOptions& options,
                          const Environment& env = [](const char* name) { return std::getenv(name); });

// Makes the folders the paths need, each missing one with mode 0700; false when one could
// not be made (its file then cannot be opened, as any other unwritable place).
bool MakeFolders(const FilePaths& paths);
