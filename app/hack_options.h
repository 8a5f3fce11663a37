#pragma once
// The command line of Zoomscape as a screen-saver hack: -root or -window-id ID puts it in
// that mode, and its options are the short ones a screen saver's settings dialog writes,
// with one dash or two. Hack mode draws into a window the screen saver owns, steered by the
// autopilot, with no guide, no menu, no keys, no settings file and no log unless asked.

#include <cstdint>
#include <string>

#include "app/command_line.h"

// Whether the arguments ask for hack mode (-root, --root, -window-id, --window-id).
bool IsHackCommandLine(int argc, char** argv);

// Reads argv[1..argc-1] as a hack's command line into *options (options->hack set).
// Bad: *error is the one line naming the option or the value. `screensaverWindow` is the
// value of XSCREENSAVER_WINDOW, null when it is not set.
CommandLineOutcome ParseHackCommandLine(int argc, char** argv, const char* screensaverWindow,
                                        StartOptions* options, std::string* error);

// A window id as X prints it: decimal, or hexadecimal after 0x; false for anything else
// (a sign, blanks, trailing text, 0, or more than 32 bits).
bool ParseWindowId(const char* text, uint64_t* id);
