// The flight writer: one record per line, each flushed at once, so that what was flown is
// on disk whatever ends the run; the first failure is reported once and ends the writing.
#include <cerrno>
#include <cstring>
#include <string>

#include "flight/flight_file.h"
#include "zoom/choices.h"

namespace {

// A mode the table lacks falls back to the table's first entry, so that the line still has a word
// in this place.
const char* SteerWord(SteerMode mode) {
  const Choice* steer = kSteerTable.Find(ValueOf(mode));
  return steer != nullptr ? steer->flight : kSteerChoices[0].flight;
}
const char* FilterWord(FilterMode mode) {
  const Choice* filter = kFilterTable.Find(ValueOf(mode));
  return filter != nullptr ? filter->flight : kFilterChoices[0].flight;
}

std::string Size(int width, int height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

std::string When(const char* word, const FlightEvent& e) {
  return std::string(word) + " " + std::to_string(e.cycle) + " " + std::to_string(e.frame);
}

}  // namespace

std::string HashText(uint64_t hash) {
  static const char digits[] = "0123456789abcdef";
  std::string text(16, '0');
  // Works from the last digit to the first, taking the low four bits each time: 0xff puts 'f' at
  // 15 and 14 and leaves the other fourteen at '0'. The fixed width matters, because the reader
  // refuses a hash that is not 16 digits.
  for (int i = 15; i >= 0; --i) {
    text[static_cast<size_t>(i)] = digits[hash & 15];
    hash >>= 4;
  }
  return text;
}

// Closes the file without an "end" line: only Close marks a flight as finished, so a writer
// destroyed earlier leaves the file as a crash would.
FlightWriter::~FlightWriter() { CloseFile(); }

bool FlightWriter::Open(const std::string& filePath, const std::string& program,
                        Report reportTo) {
  CloseFile();
  path = filePath;
  report = std::move(reportTo);
  failed = false;
  file = std::fopen(path.c_str(), "w");
  if (file == nullptr) {
    Fail("cannot be opened");
    return false;
  }
  Write("zoomscape-flight " + std::to_string(kFlightVersion));
  Write("program " + program);
  // A file can open and still refuse the header, as /dev/full does; Write flushes each line, so
  // that failure is already known here.
  return !failed;
}

void FlightWriter::Open(LineOut lineOut, const std::string& program) {
  CloseFile();
  failed = false;
  out = std::move(lineOut);
  Write("zoomscape-flight " + std::to_string(kFlightVersion));
  Write("program " + program);
}

// Without a pace the line has 15 words and with " pace screen" 17, the two counts the reader
// takes.
void FlightWriter::Segment(const FlightSegment& s) {
  Write("segment seed " + std::to_string(s.seed) + " picture " +
        Size(s.pictureWidth, s.pictureHeight) + " window " + Size(s.windowWidth, s.windowHeight) +
        " speed " + std::to_string(s.speed) + " steer " + SteerWord(s.steer) + " filter " +
        FilterWord(s.filter) + " grown " + std::to_string(s.grown) +
        (s.pace == PaceMode::SCREEN ? " pace screen" : ""));
}

void FlightWriter::Cycle(const FlightCycle& c) {
  Write("cycle " + std::to_string(c.cycle) + " focus " + std::to_string(c.focusX) + " " +
        std::to_string(c.focusY) + " hash " + HashText(c.hash));
}

void FlightWriter::Event(const FlightEvent& e) {
  switch (e.kind) {
    case FlightEvent::Kind::Speed:
      Write(When("change", e) + " speed " + std::to_string(e.a));
      break;
    case FlightEvent::Kind::Steer:
      Write(When("change", e) + " steer " + SteerWord(static_cast<SteerMode>(e.a)));
      break;
    case FlightEvent::Kind::Filter:
      Write(When("change", e) + " filter " + FilterWord(static_cast<FilterMode>(e.a)));
      break;
    case FlightEvent::Kind::Window:
      Write(When("change", e) + " window " + Size(e.a, e.b));
      break;
    case FlightEvent::Kind::Pause: Write(When("pause", e)); break;
    case FlightEvent::Kind::Resume: Write(When("resume", e)); break;
  }
}

void FlightWriter::Close() {
  if (out) {
    out("end");
    out = nullptr;
    return;
  }
  if (file == nullptr) return;
  Write("end");
  FILE* closing = file;
  // Cleared before fclose, since Fail closes whatever `file` still holds and the stream must not
  // be closed twice. If writing "end" failed, Fail has already closed it and `closing` is null.
  file = nullptr;
  if (closing != nullptr && std::fclose(closing) != 0) Fail("could not be closed");
}

// Whole lines, each flushed: a kill between two writes leaves only whole records.
void FlightWriter::Write(const std::string& line) {
  if (out) {
    out(line);
    return;
  }
  if (file == nullptr || failed) return;
  if (std::fputs(line.c_str(), file) < 0 || std::fputc('\n', file) < 0 ||
      std::fflush(file) != 0) {
    Fail("could not be written");
  }
}

void FlightWriter::Fail(const std::string& what) {
  // Taken first because fclose below may change errno, and the report must name the failure that
  // led here. `failed` stays set until the next Open, so later writes do nothing and no second
  // report goes out.
  const int code = errno;
  const bool first = !failed;
  failed = true;
  if (file != nullptr) {
    std::fclose(file);
    file = nullptr;
  }
  if (first && report) {
    report("flight file " + path + " " + what + ": " + std::strerror(code));
  }
}

void FlightWriter::CloseFile() {
  if (file != nullptr) std::fclose(file);
  file = nullptr;
  out = nullptr;
}
