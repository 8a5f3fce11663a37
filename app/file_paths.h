#pragma once
// Where the run keeps its files. This is the one place that decides the paths of the
// settings file and the log; nothing else builds a path.

#include <string>

#include "app/command_line.h"

struct FilePaths {
  std::string config = "zoomscape.config";  // read at start, written by "save settings"
  std::string log = "zoomscape.log";        // empty: the run writes no log
};

// The files of this run; the current folder's until start-up decides.
extern FilePaths filePaths;

// The paths the options ask for: with none, the current folder's names.
FilePaths DecideFilePaths(const StartOptions& options);
