// Reads a flight file as a replay would and prints what it holds, one fact a line, for the
// recording tests to check; every segment's pictures are made again without a window and
// compared with the recorded hashes. Exit status 1 when the file is refused or a picture
// differs.
//   flight_summary FILE
#include <cstdio>
#include <fstream>
#include <string>

#include "flight/flight_file.h"
#include "flight/synthesis.h"

namespace {

const char* KindWord(FlightEvent::Kind kind) {
  switch (kind) {
    case FlightEvent::Kind::Speed: return "speed";
    case FlightEvent::Kind::Steer: return "steer";
    case FlightEvent::Kind::Filter: return "filter";
    case FlightEvent::Kind::Window: return "window";
    case FlightEvent::Kind::Pause: return "pause";
    case FlightEvent::Kind::Resume: return "resume";
  }
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: flight_summary FILE\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot be read\n", argv[1]);
    return 1;
  }
  Flight flight;
  std::string error;
  if (!ReadFlight(in, &flight, &error)) {
    std::printf("refused %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  std::printf("program %s\nended %d\ncut %d\nsegments %zu\n", flight.program.c_str(),
              flight.ended ? 1 : 0, flight.cutOff ? 1 : 0, flight.segments.size());
  int status = 0;
  for (size_t i = 0; i < flight.segments.size(); ++i) {
    const FlightSegment& s = flight.segments[i];
    uint32_t cycle = 0;
    const bool same = CheckSegmentHashes(s, &cycle);
    std::printf("segment %zu seed %u picture %dx%d window %dx%d grown %u cycles %zu hashes %s\n",
                i, s.seed, s.pictureWidth, s.pictureHeight, s.windowWidth, s.windowHeight,
                s.grown, s.cycles.size(), same ? "same" : "differ");
    if (!same) {
      std::printf("differs segment %zu cycle %u\n", i, cycle);
      status = 1;
    }
    for (const FlightEvent& e : s.events) {
      std::printf("event %zu %u %u %s %d %d\n", i, e.cycle, e.frame, KindWord(e.kind), e.a, e.b);
    }
  }
  return status;
}
