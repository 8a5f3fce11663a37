#pragma once
// Where the run keeps its files. This is the one place that decides the paths of the
// settings file, the log, the screenshots and the flight; nothing else builds a path.

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/command_line.h"

struct FilePaths {
  std::string config = "zoomscape.config";  // read at start, written by "save settings"
  std::string log = "zoomscape.log";        // empty: the run writes no log
  std::string shots;                        // folder of the screenshots; empty: the current one
                                            // (made when the first shot is taken)
  std::string flight;                       // the run's flight (--record); empty: none
  std::vector<std::string> folders;         // made at start when missing (the user's own)
};

// Looks up an environment variable; null when it is not set.
using Environment = std::function<const char*(const char*)>;

// Looks up one of the user's folders by its xdg-user-dirs name (PICTURES, ...); empty when
// it cannot be told.
using UserFolderLookup = std::function<std::string(const char* name)>;

// The answer of `xdg-user-dir NAME`, run directly (no shell) with the fixed name, its
// output's line end taken off; empty when the command is missing, fails or says nothing.
// Where the user has not set the folder the command answers the home folder.
std::string XdgUserDir(const char* name);

// The paths the options ask for: with none, the current folder's names; with --user-dirs,
// $XDG_CONFIG_HOME/zoomscape/zoomscape.config and $XDG_STATE_HOME/zoomscape/zoomscape.log
// (by default under ~/.config and ~/.local/state). --config, --log and --no-log go over both.
// Screenshots go to the current folder, or with --user-dirs to a Zoomscape folder in the
// user's pictures folder: the one xdg-user-dir names (an absolute path other than the home
// folder itself), else ~/Pictures.
// A flight goes where --record names it, from the current folder like any file named on
// the command line.
FilePaths DecideFilePaths(const StartOptions& options,
                          const Environment& env = [](const char* name) { return std::getenv(name); },
                          const UserFolderLookup& userFolder = XdgUserDir);

// The path of a screenshot file of that name.
std::string ShotPath(const FilePaths& paths, const std::string& name);

// Makes the folders the paths need, each missing one with mode 0700; false when one could
// not be made (its file then cannot be opened, as any other unwritable place).
bool MakeFolders(const FilePaths& paths);
// The same for the screenshot folder, which is made only when a screenshot is taken.
bool MakeShotFolder(const FilePaths& paths);
