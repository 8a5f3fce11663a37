#pragma once
// The command line of zoomscape, GNU style ("--name value" and "--name=value"). Options only
// preset what the settings record, the first picture's seed and the file names would
// otherwise hold; with no options the run is the plain start-up in the current folder.

#include <cstdint>
#include <optional>
#include <string>

#include "app/settings.h"
#include "zoom/choices.h"

// Settings given on the command line; each one replaces what the settings file said, for
// this run (and for "save settings", which writes what is in force).
struct SettingsPresets {
  std::optional<int32_t> Speed;
  std::optional<int32_t> Rate;
  std::optional<int32_t> Steer;
  std::optional<int32_t> Sync;
  std::optional<int32_t> Filter;
  std::optional<int32_t> Detail;
  std::optional<int32_t> XRes;
  std::optional<int32_t> FullScreen;

  void ApplyTo(Settings& s) const;
  bool operator==(const SettingsPresets&) const = default;
};

struct StartOptions {
  SettingsPresets presets;
  std::optional<uint32_t> seed;  // the first picture; later ones take the clock
  std::string configFile;        // empty: the default place
  std::string logFile;           // empty: the default place
  std::string recordFile;        // the flight of the run is written there; empty: none
  bool noLog = false;
  bool noGuide = false;
  bool frameTimes = false;       // the log's figures add the times between shown frames
  bool autopilot = false;        // the autopilot steers instead of the pointer
  bool autopilotIdle = false;    // ... only while nobody moves the pointer (with autopilot)
  bool grownStart = false;       // every picture opens grown, not as a speck
  bool osd = false;              // short notices over the picture after keys and commands
  // The picture is sized from the window's client area and follows it (--detail screen);
  // Detail then keeps what the settings file said, for "save settings".
  bool screenDetail = false;
  bool userDirs = false;         // the settings and the log in the user's XDG folders
  bool desktopFullScreen = false;  // start in F11's fullscreen at the desktop's own mode
  std::string replayFile;        // a recorded flight the window plays; empty: none
  // Hack mode (the screen saver): drawn into the window hostWindow of another program, 0
  // for the screen itself; no guide, menu, keys, settings file, or log unless asked.
  bool hack = false;
  uint64_t hostWindow = 0;

  bool operator==(const StartOptions&) const = default;
};

enum class CommandLineOutcome { Run, Help, Version, Bad };

// Reads argv[1..argc-1] into *options. Bad: *error is the one line naming the option or the
// value (without the program's name).
CommandLineOutcome ParseCommandLine(int argc, char** argv, StartOptions* options,
                                    std::string* error);

// A choice by its command-line word into *preset; false for a word the table does not hold.
// Both command lines read their choices with it.
bool PresetChoice(const char* word, const ChoiceTable& table, std::optional<int32_t>* preset);

// The --help text, the same words as the README and the manual page.
const char* UsageText();
// The --version text.
const char* VersionText();
// The line after a bad option's message.
inline constexpr const char* kUsageHint = "Try 'zoomscape --help' for more information.\n";

// What the program does before anything else: prints the help, the version or the bad
// option's lines and returns the exit status (0, or 2 for a bad option); nullopt when the
// run goes on.
std::optional<int> AnswerCommandLine(int argc, char** argv);
