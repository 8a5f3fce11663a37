// Any bytes as a flight file. The reader must neither crash nor hang nor overrun, must
// answer with "line N: ..." for a line the input has, and whatever it takes must come back
// byte for byte when the writer writes it again: the format has one spelling of each record.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "flight/flight_file.h"

namespace {

std::string folder;
std::string written;

void RemoveFiles() {
  unlink(written.c_str());
  rmdir(folder.c_str());
}

[[noreturn]] void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
  std::abort();
}

// The line an error names must be one the input has (or the one after its last line end).
void CheckError(const std::string& input, const std::string& error) {
  if (error.rfind("line ", 0) != 0) Fail("error without its line", error);
  const size_t colon = error.find(": ");
  if (colon == std::string::npos || colon == 5 || error.size() == colon + 2) {
    Fail("error without its reason", error);
  }
  uint64_t line = 0;
  for (size_t i = 5; i < colon; ++i) {
    if (error[i] < '0' || error[i] > '9') Fail("error with a bad line number", error);
    line = line * 10 + static_cast<uint64_t>(error[i] - '0');
  }
  uint64_t lines = 1;
  for (const char c : input) lines += c == '\n';
  if (line < 1 || line > lines) Fail("error names a line the input lacks", error);
}

void WriteBack(const Flight& flight) {
  bool failed = false;
  {
    FlightWriter writer;
    if (!writer.Open(written, flight.program, nullptr)) Fail("cannot write", written);
    for (const FlightSegment& segment : flight.segments) {
      writer.Segment(segment);
      // An event comes before the line of the cycle it happened in.
      size_t e = 0;
      for (const FlightCycle& cycle : segment.cycles) {
        for (; e < segment.events.size() && segment.events[e].cycle <= cycle.cycle; ++e) {
          writer.Event(segment.events[e]);
        }
        writer.Cycle(cycle);
      }
      for (; e < segment.events.size(); ++e) writer.Event(segment.events[e]);
    }
    // Without "end" the writer is left as a crash leaves it.
    if (flight.ended) writer.Close();
    failed = writer.Failed();
  }
  if (failed) Fail("writing failed", written);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/zs-flight-fuzz-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  folder = pattern;
  written = folder + "/written.flight";
  std::atexit(RemoveFiles);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::istringstream in(input);
  Flight flight;
  std::string error;
  if (!ReadFlight(in, &flight, &error)) {
    CheckError(input, error);
    return 0;
  }
  if (!error.empty()) Fail("a flight read with an error", error);
  WriteBack(flight);
  std::ifstream back(written, std::ios::binary);
  std::ostringstream text;
  text << back.rdbuf();
  // A line cut short was left out; everything before it must be what the writer writes.
  const std::string whole = flight.cutOff ? input.substr(0, input.rfind('\n') + 1) : input;
  if (text.str() != whole) Fail("written back differently", text.str());
  return 0;
}
