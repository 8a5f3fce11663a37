#pragma once
// A flight: what a run of the zoom showed, as a few lines of text. The synthesis is
// deterministic, so the seed, the sizes and the focus of every cycle decide every picture;
// the settings changes say how fast and along which path the plane moved, and a hash of
// each finished picture lets a replay prove that it made the same one.
//
//   zoomscape-flight 1
//   program zoomscape 2.0
//   segment seed S picture WxH window WxH speed 1..4 steer linear|curved
//           filter nearest|linear grown N [pace screen]      (one line; a build of the engine;
//                                                             without a pace, the detail pace)
//   cycle C focus X Y hash H          (cycle C's picture finished; 16 lower-case hex digits)
//   change C F speed N | steer M | filter M | window WxH     (applied before frame F of C)
//   pause C F / resume C F            (frames stopped / went on, frame F of C next)
//   end                               (the file was closed cleanly)

#include <cstdint>
#include <cstdio>
#include <functional>
#include <istream>
#include <string>
#include <vector>

#include "zoom/modes.h"

class Pix16;

// The version this program writes and the only one it reads.
constexpr int kFlightVersion = 1;

// Picture sizes are even and within these bounds; window sizes within them, any parity.
constexpr int kFlightMinPicture = 16;
constexpr int kFlightMaxSize = 16384;
// The most cycles a start picture is grown unseen.
constexpr uint32_t kFlightMaxGrown = 1000;

struct FlightCycle {
  uint32_t cycle = 0;
  int32_t focusX = 0;
  int32_t focusY = 0;
  uint64_t hash = 0;
};

struct FlightEvent {
  enum class Kind { Speed, Steer, Filter, Window, Pause, Resume };
  uint32_t cycle = 0;
  uint32_t frame = 0;
  Kind kind = Kind::Speed;
  // Speed: a = 1..4. Steer: a = SteerMode. Filter: a = FilterMode. Window: a x b.
  int32_t a = 0;
  int32_t b = 0;
};

struct FlightSegment {
  uint32_t seed = 0;
  int pictureWidth = 0;
  int pictureHeight = 0;
  int windowWidth = 0;
  int windowHeight = 0;
  uint32_t speed = 1;
  SteerMode steer = SteerMode::LINEAR;
  FilterMode filter = FilterMode::NEAREST;
  uint32_t grown = 0;
  PaceMode pace = PaceMode::DETAIL;
  std::vector<FlightCycle> cycles;
  std::vector<FlightEvent> events;
};

struct Flight {
  int version = 0;
  std::string program;
  std::vector<FlightSegment> segments;
  bool ended = false;   // the file closes with "end"
  bool cutOff = false;  // its last line had no line end (a cut-off write) and was left out
};

// Reads a whole flight. False with *error = "line N: what is wrong" (the caller adds the
// file name); *flight then holds what was read before that line. Every record is checked:
// its words, numbers within their ranges, cycles in sequence, time never going back.
bool ReadFlight(std::istream& in, Flight* flight, std::string* error);

// 16 lower-case hex digits.
std::string HashText(uint64_t hash);

// XXH3 (64 bits) of the `next` picture's width x height pixels as little-endian 16-bit
// words, row after row.
uint64_t PictureHash(const Pix16& picture);

// Writes a flight as the run goes: each record is flushed as it is written, so that a
// crash or a kill keeps every whole line. The first failure (an open, a write) goes once to
// the report function; after it the writer only drops records, it never stops the run.
class FlightWriter {
 public:
  using Report = std::function<void(const std::string& line)>;

  FlightWriter() = default;
  ~FlightWriter();
  FlightWriter(const FlightWriter&) = delete;
  FlightWriter& operator=(const FlightWriter&) = delete;

  // Creates (or replaces) the file and writes the version and program lines. False, after
  // the report, when it cannot be opened or written.
  bool Open(const std::string& path, const std::string& program, Report report);
  // The lines (without their line ends) go to `out` instead, which takes every one; the
  // version and program lines first. For a program that writes its file its own way.
  using LineOut = std::function<void(const std::string& line)>;
  void Open(LineOut out, const std::string& program);
  // The build's settings; its cycles and events are not written. Cycle numbers restart.
  void Segment(const FlightSegment& segment);
  void Cycle(const FlightCycle& cycle);
  void Event(const FlightEvent& event);
  // Writes "end" and closes the file; nothing more is written.
  void Close();

  bool IsOpen() const { return file != nullptr || out != nullptr; }
  bool Failed() const { return failed; }

 private:
  void Write(const std::string& line);
  void Fail(const std::string& what);
  void CloseFile();

  FILE* file = nullptr;
  LineOut out;
  std::string path;
  Report report;
  bool failed = false;
};
