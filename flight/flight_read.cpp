// The flight reader. It trusts nothing: every line is checked word by word, every number
// for its form and range, the cycles for their sequence and the records for their order,
// and the first fault stops the reading with the line it was found on.
#include <string>
#include <string_view>
#include <vector>

#include "flight/flight_file.h"
#include "zoom/choices.h"

namespace {

// No record comes near this; a longer line is not one of ours.
constexpr size_t kMaxLine = 256;

using Words = std::vector<std::string_view>;

// Words separated by single blanks; false for an empty word (two blanks, a blank at
// either end).
bool SplitWords(std::string_view line, Words* words) {
  words->clear();
  size_t start = 0;
  while (true) {
    const size_t blank = line.find(' ', start);
    // At the last word `blank` is npos, and substr clips the huge length to the end of the line. A
    // blank at the very end leaves `start` equal to the line's size, which substr answers with an
    // empty word instead of throwing, so that case is refused here too.
    const std::string_view word = line.substr(start, blank - start);
    if (word.empty()) return false;
    words->push_back(word);
    if (blank == std::string_view::npos) return true;
    start = blank + 1;
  }
}

// Plain decimal as the writer puts it down: no sign, no leading zero (but "0"), at most `max`.
bool ParseNumber(std::string_view word, uint64_t max, uint64_t* value) {
  return ReadNumber(word, NumberForm::Canonical, 0, static_cast<int64_t>(max), value);
}

// Splits at the first 'x' and takes both halves as plain numbers, so "768x512x2" fails on its
// second half "512x2" and "768x" on an empty one. Both sides must lie in low..kFlightMaxSize, and
// be even if `even` is set. The outputs are written only once every check has passed.
bool ParseSize(std::string_view word, int low, bool even, int* width, int* height) {
  const size_t x = word.find('x');
  if (x == std::string_view::npos) return false;
  uint64_t w = 0;
  uint64_t h = 0;
  if (!ParseNumber(word.substr(0, x), kFlightMaxSize, &w) ||
      !ParseNumber(word.substr(x + 1), kFlightMaxSize, &h)) {
    return false;
  }
  if (w < static_cast<uint64_t>(low) || h < static_cast<uint64_t>(low)) return false;
  if (even && (w % 2 != 0 || h % 2 != 0)) return false;
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return true;
}

bool ParseSteer(std::string_view word, SteerMode* mode) {
  const Choice* steer = kSteerTable.Find(&Choice::flight, word);
  if (steer != nullptr) *mode = static_cast<SteerMode>(steer->value);
  return steer != nullptr;
}

bool ParseFilter(std::string_view word, FilterMode* mode) {
  const Choice* filter = kFilterTable.Find(&Choice::flight, word);
  if (filter != nullptr) *mode = static_cast<FilterMode>(filter->value);
  return filter != nullptr;
}

// Appended piece by piece: GCC 12 warns (-Wrestrict, wrongly) about "..." + std::string.
std::string Quoted(std::string_view word) {
  std::string quoted;
  quoted.reserve(word.size() + 2);
  quoted += '"';
  quoted += word;
  quoted += '"';
  return quoted;
}

// Holds what must be remembered from one line to the next: the segment being filled, the last
// event's frame and the pause state. Line checks the characters, splits the words and hands over
// to Record, which picks the method for the record's first word. Each method adds to the Flight as
// it goes, so after a false return the records before the fault are still in it.
class Reader {
 public:
  explicit Reader(Flight* flight) : flight(flight) {}

  // One whole line (without its line end); false with the reason in `error`.
  bool Line(uint32_t number, std::string_view text);
  std::string error;

 private:
  bool Fail(const std::string& what);
  bool Header(std::string_view text);
  bool Record();
  bool Segment();
  bool Cycle();
  bool Change();
  bool PauseOrResume(bool pause);
  bool Keywords(std::initializer_list<std::pair<size_t, const char*>> expected);
  bool WordCount(size_t count);
  bool Number(size_t index, const char* what, uint64_t max, uint64_t* value);
  bool When(FlightEvent* event);

  Flight* flight;
  uint32_t line = 0;
  // Views into the text given to Line, so they are good only during that call; what must outlive
  // it, such as the program name, is copied into a string.
  Words words;
  // Points at the last element of flight->segments; null until the first segment record. Adding a
  // segment can move the vector's storage, so Segment sets it anew after each push_back.
  FlightSegment* segment = nullptr;
  uint32_t lastFrame = 0;  // of the last event in the running cycle
  bool eventInCycle = false;
  // Survives the end of a cycle, so a pause may be resumed in a later one; a new segment resets
  // it.
  bool paused = false;
};

bool Reader::Fail(const std::string& what) {
  error = "line " + std::to_string(line) + ": " + what;
  return false;
}

bool Reader::Line(uint32_t number, std::string_view text) {
  line = number;
  for (const char c : text) {
    // Where char is signed, 0xc3 would be negative and the digit lookups below would index
    // wrongly; as an unsigned byte it gives digits[12] and digits[3], "c3".
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '\r') return Fail("carriage return (lines end with a line feed alone)");
    if (byte < 0x20 || byte >= 0x7f) {
      static const char digits[] = "0123456789abcdef";
      return Fail(std::string("character 0x") + digits[byte >> 4] + digits[byte & 15] +
                  " (the file is plain ASCII text)");
    }
  }
  if (line <= 2) return Header(text);
  // Comes before the check for a blank line, so an empty line after end is reported as a record
  // after end.
  if (flight->ended) return Fail("a record after end");
  if (text.empty()) return Fail("blank line");
  if (!SplitWords(text, &words)) return Fail("words must be separated by single blanks");
  return Record();
}

bool Reader::Header(std::string_view text) {
  if (line == 1) {
    if (text == "zoomscape-flight 1") {
      flight->version = kFlightVersion;
      return true;
    }
    uint64_t version = 0;
    // Reached only when the first line is not the supported header. A well-formed header with
    // another number is told apart: "zoomscape-flight 2" gets the version message, while
    // "zoomscape-flight 01" fails ParseNumber and is called no flight file.
    if (SplitWords(text, &words) && words.size() == 2 && words[0] == "zoomscape-flight" &&
        ParseNumber(words[1], 4294967295u, &version)) {
      return Fail("flight version " + std::string(words[1]) +
                  " is not supported (this program reads version 1)");
    }
    return Fail("not a flight file (the first line must be \"zoomscape-flight 1\")");
  }
  constexpr std::string_view kProgram = "program ";
  if (text.size() <= kProgram.size() || text.substr(0, kProgram.size()) != kProgram) {
    return Fail("expected \"program NAME VERSION\"");
  }
  flight->program = std::string(text.substr(kProgram.size()));
  return true;
}

bool Reader::Record() {
  const std::string_view word = words[0];
  if (word == "segment") return Segment();
  if (word == "end") {
    if (!WordCount(1)) return false;
    flight->ended = true;
    return true;
  }
  // Unknown words are sorted out first, so that they get their own message even before the first
  // segment. The null check that follows protects the methods below it, which use `segment`
  // without testing it.
  if (word != "cycle" && word != "change" && word != "pause" && word != "resume") {
    return Fail("unknown record " + Quoted(word));
  }
  if (segment == nullptr) return Fail(std::string(word) + " before the first segment");
  if (word == "cycle") return Cycle();
  if (word == "change") return Change();
  return PauseOrResume(word == "pause");
}

bool Reader::WordCount(size_t count) {
  if (words.size() == count) return true;
  return Fail(std::string(words[0]) + ": " + std::to_string(words.size()) + " words, " +
              std::to_string(count) + " expected");
}

// Indexes `words` without a bounds check, so the caller must have checked the word count first.
// Indexes count from 0, the message from 1: index 15 is reported as word 16.
bool Reader::Keywords(std::initializer_list<std::pair<size_t, const char*>> expected) {
  for (const auto& [index, keyword] : expected) {
    if (words[index] != keyword) {
      return Fail(std::string(words[0]) + ": " + Quoted(keyword) + " expected as word " +
                  std::to_string(index + 1) + ", not " + Quoted(words[index]));
    }
  }
  return true;
}

bool Reader::Number(size_t index, const char* what, uint64_t max, uint64_t* value) {
  if (ParseNumber(words[index], max, value)) return true;
  return Fail(std::string(what) + " " + Quoted(words[index]) + " is not a number 0.." +
              std::to_string(max));
}

// Fills a local segment and appends it only when the whole line has passed. WordCount(15) runs for
// every count but 17, so 16 words are reported as "16 words, 15 expected".
bool Reader::Segment() {
  // The screen pace is named at the end; a segment without it keeps the detail pace.
  if (words.size() != 17 && !WordCount(15)) return false;
  if (!Keywords({{1, "seed"}, {3, "picture"}, {5, "window"}, {7, "speed"}, {9, "steer"},
                 {11, "filter"}, {13, "grown"}})) {
    return false;
  }
  FlightSegment s;
  uint64_t value = 0;
  if (!Number(2, "seed", 4294967295u, &value)) return false;
  s.seed = static_cast<uint32_t>(value);
  if (!ParseSize(words[4], kFlightMinPicture, true, &s.pictureWidth, &s.pictureHeight)) {
    return Fail("picture size " + Quoted(words[4]) + " must be WxH, even, " +
                std::to_string(kFlightMinPicture) + ".." + std::to_string(kFlightMaxSize));
  }
  if (!ParseSize(words[6], 1, false, &s.windowWidth, &s.windowHeight)) {
    return Fail("window size " + Quoted(words[6]) + " must be WxH, 1.." +
                std::to_string(kFlightMaxSize));
  }
  if (!ParseNumber(words[8], 4, &value) || value < 1) {
    return Fail("speed " + Quoted(words[8]) + " must be 1..4");
  }
  s.speed = static_cast<uint32_t>(value);
  if (!ParseSteer(words[10], &s.steer)) {
    return Fail("steer " + Quoted(words[10]) + " must be " + kSteerTable.Words(&Choice::flight));
  }
  if (!ParseFilter(words[12], &s.filter)) {
    return Fail("filter " + Quoted(words[12]) + " must be " + kFilterTable.Words(&Choice::flight));
  }
  if (!Number(14, "grown", kFlightMaxGrown, &value)) return false;
  s.grown = static_cast<uint32_t>(value);
  if (words.size() == 17) {
    if (!Keywords({{15, "pace"}})) return false;
    if (words[16] != "screen") return Fail("pace " + Quoted(words[16]) + " must be screen");
    s.pace = PaceMode::SCREEN;
  }
  flight->segments.push_back(std::move(s));
  segment = &flight->segments.back();
  // Event frames and the pause state start again with each segment: an earlier segment left paused
  // must not make the first pause of this one fail.
  eventInCycle = false;
  paused = false;
  return true;
}

bool Reader::Cycle() {
  if (!WordCount(7) || !Keywords({{2, "focus"}, {5, "hash"}})) return false;
  FlightCycle c;
  uint64_t value = 0;
  if (!Number(1, "cycle", 4294967295u, &value)) return false;
  // Cycles are numbered from 0 without gaps, so the count of those already stored is the next
  // number, and each cycle's index in the vector equals its number.
  const uint32_t expected = static_cast<uint32_t>(segment->cycles.size());
  if (value != expected) {
    return Fail("cycle " + std::string(words[1]) + " out of sequence (cycle " +
                std::to_string(expected) + " comes next)");
  }
  c.cycle = expected;
  // The focus is bounded by half the picture's size: for 768x512 that is 1..383 and 1..255. The
  // smallest side, 16, still leaves 1..7, so the subtraction cannot go below zero.
  const uint64_t maxX = static_cast<uint64_t>(segment->pictureWidth / 2 - 1);
  const uint64_t maxY = static_cast<uint64_t>(segment->pictureHeight / 2 - 1);
  uint64_t x = 0;
  uint64_t y = 0;
  if (!ParseNumber(words[3], maxX, &x) || x < 1 || !ParseNumber(words[4], maxY, &y) || y < 1) {
    return Fail("focus " + std::string(words[3]) + " " + std::string(words[4]) +
                " out of the picture's range 1.." + std::to_string(maxX) + ", 1.." +
                std::to_string(maxY));
  }
  c.focusX = static_cast<int32_t>(x);
  c.focusY = static_cast<int32_t>(y);
  if (!ReadNumber(words[6], NumberForm::HashHex, &c.hash)) {
    return Fail("hash " + Quoted(words[6]) + " must be 16 lower-case hex digits");
  }
  segment->cycles.push_back(c);
  eventInCycle = false;
  return true;
}

// The cycle and frame of an event: the running cycle (the one after the last finished),
// a frame between two calls of the frame cycle (a strip frame), never before the event
// above it.
bool Reader::When(FlightEvent* event) {
  uint64_t cycle = 0;
  uint64_t frame = 0;
  if (!Number(1, "cycle", 4294967295u, &cycle)) return false;
  const uint32_t running = static_cast<uint32_t>(segment->cycles.size());
  if (cycle != running) {
    return Fail(std::string(words[0]) + " at cycle " + std::string(words[1]) +
                ", but cycle " + std::to_string(running) + " is running");
  }
  const uint64_t maxFrame = static_cast<uint64_t>(segment->pictureHeight / 2 - 1);
  if (!Number(2, "frame", maxFrame, &frame)) return false;
  // An equal frame is allowed, since several changes can fall between the same two strips.
  if (eventInCycle && frame < lastFrame) {
    return Fail(std::string(words[0]) + " at frame " + std::string(words[2]) +
                " goes back before frame " + std::to_string(lastFrame));
  }
  event->cycle = running;
  event->frame = static_cast<uint32_t>(frame);
  lastFrame = event->frame;
  eventInCycle = true;
  return true;
}

bool Reader::Change() {
  if (!WordCount(5)) return false;
  FlightEvent e;
  if (!When(&e)) return false;
  const std::string_view what = words[3];
  const std::string_view value = words[4];
  if (what == "speed") {
    uint64_t speed = 0;
    if (!ParseNumber(value, 4, &speed) || speed < 1) {
      return Fail("speed " + Quoted(value) + " must be 1..4");
    }
    e.kind = FlightEvent::Kind::Speed;
    e.a = static_cast<int32_t>(speed);
  } else if (what == "steer") {
    SteerMode mode{};
    if (!ParseSteer(value, &mode)) {
      return Fail("steer " + Quoted(value) + " must be " + kSteerTable.Words(&Choice::flight));
    }
    e.kind = FlightEvent::Kind::Steer;
    e.a = static_cast<int32_t>(mode);
  } else if (what == "filter") {
    FilterMode mode{};
    if (!ParseFilter(value, &mode)) {
      return Fail("filter " + Quoted(value) + " must be " + kFilterTable.Words(&Choice::flight));
    }
    e.kind = FlightEvent::Kind::Filter;
    e.a = static_cast<int32_t>(mode);
  } else if (what == "window") {
    if (!ParseSize(value, 1, false, &e.a, &e.b)) {
      return Fail("window size " + Quoted(value) + " must be WxH, 1.." +
                  std::to_string(kFlightMaxSize));
    }
    e.kind = FlightEvent::Kind::Window;
  } else {
    return Fail("unknown change " + Quoted(what) + " (speed, steer, filter or window)");
  }
  segment->events.push_back(e);
  return true;
}

bool Reader::PauseOrResume(bool pause) {
  if (!WordCount(3)) return false;
  FlightEvent e;
  if (!When(&e)) return false;
  // Equal values mean a pause while already paused or a resume while running, so the accepted
  // events alternate, beginning with a pause in each segment.
  if (pause == paused) return Fail(pause ? "pause while paused" : "resume while not paused");
  paused = pause;
  e.kind = pause ? FlightEvent::Kind::Pause : FlightEvent::Kind::Resume;
  segment->events.push_back(e);
  return true;
}

}  // namespace

// Gathers the input byte by byte into lines and gives each finished one to the Reader. `number` is
// the line being gathered, so after the loop it tells how far the file got. On failure *flight
// still holds the records read before the fault; on success *error is not touched.
bool ReadFlight(std::istream& in, Flight* flight, std::string* error) {
  *flight = Flight{};
  Reader reader(flight);
  std::string text;
  uint32_t number = 1;
  bool any = false;
  while (true) {
    // Kept as an int so that a byte 0xff is not mistaken for the end of the input.
    const int c = in.get();
    if (c == std::char_traits<char>::eof()) break;
    any = true;
    if (c != '\n') {
      // Tested before the character is added, so a line of exactly 256 characters passes and the
      // 257th is refused without being stored.
      if (text.size() == kMaxLine) {
        *error = "line " + std::to_string(number) + ": longer than " +
                 std::to_string(kMaxLine) + " characters";
        return false;
      }
      text.push_back(static_cast<char>(c));
      continue;
    }
    if (!reader.Line(number, text)) {
      *error = reader.error;
      return false;
    }
    text.clear();
    ++number;
  }
  if (!any) {
    *error = "line 1: empty file, not a flight";
    return false;
  }
  // Text left over after the loop has no line end and was not given to the Reader, so a cut line
  // is not checked, only marked. Nothing may follow end, so a leftover there is an error, as it is
  // within the two header lines.
  if (!text.empty()) {
    // A write cut short by a crash or a full disk: the records before it stand.
    if (number <= 2 || flight->ended) {
      *error = "line " + std::to_string(number) + ": no line end";
      return false;
    }
    flight->cutOff = true;
  }
  if (number == 2) {
    *error = "line 2: expected \"program NAME VERSION\"";
    return false;
  }
  return true;
}
