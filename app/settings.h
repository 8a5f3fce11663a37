#pragma once
// The user's ten choices and the text file they are kept in between runs.

#include <cstdint>
#include <cstdio>
#include <string>

// One record for the whole run. The initial values are the program's defaults, so a
// record that no file has touched is one the program can run with.
struct Settings {
  int32_t Speed = 2;         // zoom speed, 1..4 in the engine, which clamps the rest
  int32_t Rate = 60;         // frame rate in Hz for clock pacing; not above 0: unchanged
  int32_t Steer = 1;         // 1 straight drift, 2 curved drift
  int32_t Sync = 1;          // pacing: 0 none, 1 clock, 2 measured, 3 vertical blank
  int32_t Filter = 1;        // texture filter: 1 nearest, 2 linear
  int32_t Detail = 0;        // picture size: 0 low, 1 medium, 2 high
  int32_t XRes = 640;        // client or screen width; other than 800 and 1024 means 640
  int32_t FullScreen = 0;    // 0 windowed, 1 fullscreen
  int32_t DoubleBuffer = 1;  // 0 single buffer (glFinish), 1 buffer swap
  int32_t Menu = 1;          // 0 the right click does nothing, 1 it opens the menu

  bool operator==(const Settings&) const = default;
};

// The file the program reads at start and writes on "save settings".
inline constexpr const char* kConfigFileName = "zoomscape.config";

// Reads the file over the record: false when it is no plain file that can be opened (the
// record is then untouched), true once every line was read. Each key takes its value by
// its own rule, unchecked; the last line of a key wins, and nothing is reported.
bool ReadConfig(Settings& s, const char* name = kConfigFileName);

// Writes the usage header and the ten value lines; the XRes line holds clientWidth, the
// window's real width, not the member. Symbolic links are followed; a file the user may
// not write is left as it is. The file is replaced only once the new one is completely on
// disk, except where its folder cannot be written: then it is rewritten in place. False
// on any failure, with what failed and the system's reason in *reason.
bool WriteConfig(const Settings& s, int clientWidth, const char* name = kConfigFileName,
                 std::string* reason = nullptr);

// Reads one line, at most capacity - 1 characters up to and including a newline, and
// terminates it. Returns the number of characters read, 0 at the end of the stream.
int ReadLine(char* buffer, int capacity, FILE* stream);
