// The flight file: what the reader takes and refuses (with the exact line and reason), the
// writer's lines read back, a file cut short by a crash, and the writer's failures.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "flight/flight_file.h"

namespace {

const char kSegment[] =
    "segment seed 1734973200 picture 768x512 window 640x480 speed 2 steer linear filter "
    "nearest grown 0";

// A whole flight; `replace` swaps its line `at` (1-based) for another text.
std::string Good() {
  // Twelve lines, and the tests count on their places: segment on 3, cycle 0 on 4, changes on 5 to
  // 8, pause on 9, resume on 10, cycle 1 on 11, end on 12. The events name cycle 1 because they
  // stand after the line of cycle 0 and before that of cycle 1.
  return std::string("zoomscape-flight 1\n"
                     "program zoomscape 2.0b\n") +
         kSegment + "\n" +
         "cycle 0 focus 192 128 hash 0123456789abcdef\n"
         "change 1 17 speed 3\n"
         "change 1 17 steer curved\n"
         "change 1 40 filter linear\n"
         "change 1 40 window 801x599\n"
         "pause 1 41\n"
         "resume 1 41\n"
         "cycle 1 focus 200 130 hash fedcba9876543210\n"
         "end\n";
}

std::string WithLine(int at, const std::string& text) {
  std::istringstream in(Good());
  std::string out, line;
  // getline drops the line ends, so each is put back, also after the replacement. A text may hold
  // a zero byte, since it stays a std::string all the way.
  for (int n = 1; std::getline(in, line); ++n) out += (n == at ? text : line) + "\n";
  return out;
}

std::string WithSegment(const std::string& from, const std::string& to) {
  std::string segment = kSegment;
  // Replaces the first match only. `from` must occur in the segment line: find would otherwise
  // give npos and replace would throw std::out_of_range.
  segment.replace(segment.find(from), from.size(), to);
  return WithLine(3, segment);
}

bool Read(const std::string& text, Flight* flight, std::string* error) {
  std::istringstream in(text);
  return ReadFlight(in, flight, error);
}

TEST(ReadFlight, AWholeFlight) {
  Flight f;
  std::string error;
  ASSERT_TRUE(Read(Good(), &f, &error)) << error;
  EXPECT_EQ(f.version, 1);
  EXPECT_EQ(f.program, "zoomscape 2.0b");
  EXPECT_TRUE(f.ended);
  EXPECT_FALSE(f.cutOff);
  ASSERT_EQ(f.segments.size(), 1u);
  const FlightSegment& s = f.segments[0];
  EXPECT_EQ(s.seed, 1734973200u);
  EXPECT_EQ(s.pictureWidth, 768);
  EXPECT_EQ(s.pictureHeight, 512);
  EXPECT_EQ(s.windowWidth, 640);
  EXPECT_EQ(s.windowHeight, 480);
  EXPECT_EQ(s.speed, 2u);
  EXPECT_EQ(s.steer, SteerMode::LINEAR);
  EXPECT_EQ(s.filter, FilterMode::NEAREST);
  EXPECT_EQ(s.grown, 0u);
  ASSERT_EQ(s.cycles.size(), 2u);
  EXPECT_EQ(s.cycles[0].cycle, 0u);
  EXPECT_EQ(s.cycles[0].focusX, 192);
  EXPECT_EQ(s.cycles[0].focusY, 128);
  EXPECT_EQ(s.cycles[0].hash, 0x0123456789abcdefull);
  EXPECT_EQ(s.cycles[1].cycle, 1u);
  EXPECT_EQ(s.cycles[1].hash, 0xfedcba9876543210ull);
  using K = FlightEvent::Kind;
  struct E {
    uint32_t cycle, frame;
    K kind;
    int a, b;
  };
  // For steer and filter `a` is the enum's number, so curved and linear both show as 2; for a
  // window `a` and `b` are width and height, and 801x599 shows that odd window sizes pass. Events
  // sharing a frame keep the order of their lines.
  const E expected[] = {{1, 17, K::Speed, 3, 0},  {1, 17, K::Steer, 2, 0},
                        {1, 40, K::Filter, 2, 0}, {1, 40, K::Window, 801, 599},
                        {1, 41, K::Pause, 0, 0},  {1, 41, K::Resume, 0, 0}};
  // An ASSERT, because the loop below indexes the events by the expected count and would run past
  // the end of a shorter list.
  ASSERT_EQ(s.events.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE("event " + std::to_string(i));
    EXPECT_EQ(s.events[i].cycle, expected[i].cycle);
    EXPECT_EQ(s.events[i].frame, expected[i].frame);
    EXPECT_EQ(s.events[i].kind, expected[i].kind);
    EXPECT_EQ(s.events[i].a, expected[i].a);
    EXPECT_EQ(s.events[i].b, expected[i].b);
  }
}

TEST(ReadFlight, OtherGoodFiles) {
  struct Case {
    const char* what;
    std::string text;
    size_t segments;
    bool ended;
  };
  const std::string header = "zoomscape-flight 1\nprogram zoomscape 2.0b\n";
  // Frame and focus limits follow the picture: 16384x16 allows a focus up to 8191, 7 and frames up
  // to 7. The 16x16 case has a change at cycle 0 before any cycle has finished. In the third case
  // the first segment is left paused, so the pause in the second is accepted only because a new
  // segment resets the state.
  const Case cases[] = {
      {"no segment", header + "end\n", 0, true},
      {"no end (a crash)", header + kSegment + "\ncycle 0 focus 1 1 hash 0000000000000000\n", 1,
       false},
      {"cycle numbers and pauses start again in each segment",
       header + kSegment + "\ncycle 0 focus 1 1 hash 0000000000000000\npause 1 0\n" + kSegment +
           "\npause 0 0\nresume 0 3\ncycle 0 focus 383 255 hash ffffffffffffffff\n",
       2, false},
      {"extreme values",
       header +
           "segment seed 4294967295 picture 16384x16 window 1x16384 speed 4 steer curved filter "
           "linear grown 1000\ncycle 0 focus 8191 7 hash 0000000000000000\n"
           "change 1 7 speed 1\nchange 1 7 window 16384x1\n",
       1, false},
      {"the smallest picture", header +
           "segment seed 0 picture 16x16 window 7x5 speed 1 steer linear filter nearest grown 0\n"
           "change 0 0 speed 4\n",
       1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Flight f;
    std::string error;
    ASSERT_TRUE(Read(c.text, &f, &error)) << error;
    EXPECT_EQ(f.segments.size(), c.segments);
    EXPECT_EQ(f.ended, c.ended);
    // False even for the cases without end: their last line has its line end, so nothing was cut.
    EXPECT_FALSE(f.cutOff);
  }
}

// The messages are compared whole, so a change of wording or limits in the reader or in the choice
// tables must be followed here: the words "linear or curved", for one, come from the steer table.
TEST(ReadFlight, RefusesWithTheLineAndTheReason) {
  // "program " has 8 characters, so 249 more make 257, one over the 256 a line may have.
  const std::string long_line = "program " + std::string(249, 'z');
  struct Case {
    std::string text;
    const char* error;
  };
  // The order of the reader's checks decides which message a line with several faults gets. A
  // blank line after end is a record after end, not a blank line; a line padded with 300 blanks is
  // too long before its words are looked at; and "pause 1" fails on its word count before its
  // missing frame is asked for.
  const Case cases[] = {
      {"", "line 1: empty file, not a flight"},
      {WithLine(1, "zoomscape-flight 2"),
       "line 1: flight version 2 is not supported (this program reads version 1)"},
      {WithLine(1, "zoomscape-flite 1"),
       "line 1: not a flight file (the first line must be \"zoomscape-flight 1\")"},
      {WithLine(1, "zoomscape-flight 01"),
       "line 1: not a flight file (the first line must be \"zoomscape-flight 1\")"},
      {WithLine(1, "zoomscape-flight 1 "),
       "line 1: not a flight file (the first line must be \"zoomscape-flight 1\")"},
      {"zoomscape-flight 1\n", "line 2: expected \"program NAME VERSION\""},
      {"zoomscape-flight 1", "line 1: no line end"},
      {WithLine(2, "programme zoomscape"), "line 2: expected \"program NAME VERSION\""},
      {WithLine(2, "program "), "line 2: expected \"program NAME VERSION\""},
      {WithLine(2, long_line), "line 2: longer than 256 characters"},
      {WithLine(4, ""), "line 4: blank line"},
      {WithLine(4, "cycle 0  focus 192 128 hash 0123456789abcdef"),
       "line 4: words must be separated by single blanks"},
      {WithLine(4, "cycle 0 focus 192 128 hash 0123456789abcdef "),
       "line 4: words must be separated by single blanks"},
      {WithLine(4, " cycle 0 focus 192 128 hash 0123456789abcdef"),
       "line 4: words must be separated by single blanks"},
      {WithLine(4, "cycle 0 focus 192 128 hash 0123456789abcdef\r"),
       "line 4: carriage return (lines end with a line feed alone)"},
      {WithLine(4, "cycle 0 focus 192\t128 hash 0123456789abcdef"),
       "line 4: character 0x09 (the file is plain ASCII text)"},
      {WithLine(2, "program zoomscape \xc3\xa9"),
       "line 2: character 0xc3 (the file is plain ASCII text)"},
      {WithLine(4, std::string("cycle 0 focus 192 128 hash 0123456789abcde") + '\0'),
       "line 4: character 0x00 (the file is plain ASCII text)"},
      {WithLine(4, "frob 1"), "line 4: unknown record \"frob\""},
      {WithLine(4, "Cycle 0 focus 192 128 hash 0123456789abcdef"),
       "line 4: unknown record \"Cycle\""},
      {WithLine(3, "cycle 0 focus 192 128 hash 0123456789abcdef"),
       "line 3: cycle before the first segment"},
      {WithLine(3, "pause 0 0"), "line 3: pause before the first segment"},
      // The segment.
      {WithSegment(" grown 0", ""), "line 3: segment: 13 words, 15 expected"},
      {WithSegment(" grown 0", " grown 0 cycles 0"),
       "line 3: segment: \"pace\" expected as word 16, not \"cycles\""},
      {WithSegment(" grown 0", " grown 0 pace"), "line 3: segment: 16 words, 15 expected"},
      {WithSegment(" grown 0", " grown 0 pace detail"), "line 3: pace \"detail\" must be screen"},
      {WithSegment(" grown 0", " grown 0 pace screen x"), "line 3: segment: 18 words, 15 expected"},
      {WithSegment("seed", "sed"),
       "line 3: segment: \"seed\" expected as word 2, not \"sed\""},
      {WithSegment("filter", "filtre"),
       "line 3: segment: \"filter\" expected as word 12, not \"filtre\""},
      {WithSegment("1734973200", "4294967296"),
       "line 3: seed \"4294967296\" is not a number 0..4294967295"},
      {WithSegment("1734973200", "-1"), "line 3: seed \"-1\" is not a number 0..4294967295"},
      {WithSegment("1734973200", "+1"), "line 3: seed \"+1\" is not a number 0..4294967295"},
      {WithSegment("1734973200", "017"), "line 3: seed \"017\" is not a number 0..4294967295"},
      {WithSegment("1734973200", "12a"), "line 3: seed \"12a\" is not a number 0..4294967295"},
      {WithSegment("1734973200", "99999999999"),
       "line 3: seed \"99999999999\" is not a number 0..4294967295"},
      {WithSegment("768x512", "769x512"),
       "line 3: picture size \"769x512\" must be WxH, even, 16..16384"},
      {WithSegment("768x512", "768x511"),
       "line 3: picture size \"768x511\" must be WxH, even, 16..16384"},
      {WithSegment("768x512", "14x512"),
       "line 3: picture size \"14x512\" must be WxH, even, 16..16384"},
      {WithSegment("768x512", "768x16386"),
       "line 3: picture size \"768x16386\" must be WxH, even, 16..16384"},
      {WithSegment("768x512", "768X512"),
       "line 3: picture size \"768X512\" must be WxH, even, 16..16384"},
      {WithSegment("768x512", "768x"), "line 3: picture size \"768x\" must be WxH, even, 16..16384"},
      {WithSegment("768x512", "768x512x2"),
       "line 3: picture size \"768x512x2\" must be WxH, even, 16..16384"},
      {WithSegment("640x480", "0x480"), "line 3: window size \"0x480\" must be WxH, 1..16384"},
      {WithSegment("640x480", "640x16385"),
       "line 3: window size \"640x16385\" must be WxH, 1..16384"},
      {WithSegment("speed 2", "speed 5"), "line 3: speed \"5\" must be 1..4"},
      {WithSegment("speed 2", "speed 0"), "line 3: speed \"0\" must be 1..4"},
      {WithSegment("steer linear", "steer wobbly"),
       "line 3: steer \"wobbly\" must be linear or curved"},
      {WithSegment("filter nearest", "filter bilinear"),
       "line 3: filter \"bilinear\" must be nearest or linear"},
      {WithSegment("grown 0", "grown 1001"), "line 3: grown \"1001\" is not a number 0..1000"},
      // Cycles.
      {WithLine(4, "cycle 1 focus 192 128 hash 0123456789abcdef"),
       "line 4: cycle 1 out of sequence (cycle 0 comes next)"},
      {WithLine(11, "cycle 0 focus 200 130 hash fedcba9876543210"),
       "line 11: cycle 0 out of sequence (cycle 1 comes next)"},
      {WithLine(4, "cycle 0 focus 192 128 hash"), "line 4: cycle: 6 words, 7 expected"},
      {WithLine(4, "cycle 0 fokus 192 128 hash 0123456789abcdef"),
       "line 4: cycle: \"focus\" expected as word 3, not \"fokus\""},
      {WithLine(4, "cycle 0 focus 0 128 hash 0123456789abcdef"),
       "line 4: focus 0 128 out of the picture's range 1..383, 1..255"},
      {WithLine(4, "cycle 0 focus 384 128 hash 0123456789abcdef"),
       "line 4: focus 384 128 out of the picture's range 1..383, 1..255"},
      {WithLine(4, "cycle 0 focus 192 256 hash 0123456789abcdef"),
       "line 4: focus 192 256 out of the picture's range 1..383, 1..255"},
      {WithLine(4, "cycle 0 focus 192 -1 hash 0123456789abcdef"),
       "line 4: focus 192 -1 out of the picture's range 1..383, 1..255"},
      {WithLine(4, "cycle 0 focus 192 128 hash 0123456789ABCDEF"),
       "line 4: hash \"0123456789ABCDEF\" must be 16 lower-case hex digits"},
      {WithLine(4, "cycle 0 focus 192 128 hash 0123456789abcde"),
       "line 4: hash \"0123456789abcde\" must be 16 lower-case hex digits"},
      {WithLine(4, "cycle 0 focus 192 128 hash 0123456789abcdefa"),
       "line 4: hash \"0123456789abcdefa\" must be 16 lower-case hex digits"},
      {WithLine(4, "cycle 0 focus 192 128 hash 0123456789abcdeg"),
       "line 4: hash \"0123456789abcdeg\" must be 16 lower-case hex digits"},
      // Changes and pauses.
      {WithLine(5, "change 0 17 speed 3"), "line 5: change at cycle 0, but cycle 1 is running"},
      {WithLine(5, "change 3 17 speed 3"), "line 5: change at cycle 3, but cycle 1 is running"},
      {WithLine(5, "change 1 256 speed 3"), "line 5: frame \"256\" is not a number 0..255"},
      {WithLine(6, "change 1 16 steer curved"),
       "line 6: change at frame 16 goes back before frame 17"},
      {WithLine(9, "pause 1 39"), "line 9: pause at frame 39 goes back before frame 40"},
      {WithLine(5, "change 1 17 speed 9"), "line 5: speed \"9\" must be 1..4"},
      {WithLine(5, "change 1 17 steer straight"),
       "line 5: steer \"straight\" must be linear or curved"},
      {WithLine(5, "change 1 17 filter 2"), "line 5: filter \"2\" must be nearest or linear"},
      {WithLine(5, "change 1 17 window 800"), "line 5: window size \"800\" must be WxH, 1..16384"},
      {WithLine(5, "change 1 17 zoom 2"),
       "line 5: unknown change \"zoom\" (speed, steer, filter or window)"},
      {WithLine(5, "change 1 17 speed"), "line 5: change: 4 words, 5 expected"},
      {WithLine(10, "pause 1 41"), "line 10: pause while paused"},
      {WithLine(9, "resume 1 41"), "line 9: resume while not paused"},
      {WithLine(9, "pause 1"), "line 9: pause: 2 words, 3 expected"},
      // The end.
      {Good() + "end\n", "line 13: a record after end"},
      {Good() + "\n", "line 13: a record after end"},
      {Good() + "cycle 2", "line 13: no line end"},
      {WithLine(12, "end now"), "line 12: end: 2 words, 1 expected"},
      {WithLine(4, "cycle 0 focus 192 128 hash 0123456789abcdef" + std::string(300, ' ')),
       "line 4: longer than 256 characters"},
  };
  for (const Case& c : cases) {
    // Shows the whole input when a case fails, as the table entries have no names.
    SCOPED_TRACE(c.text);
    Flight f;
    std::string error;
    EXPECT_FALSE(Read(c.text, &f, &error));
    EXPECT_EQ(error, c.error);
  }
}

TEST(ReadFlight, ALastLineCutShortIsLeftOutAndTheRestStands) {
  std::string text = Good();
  // Cuts the line to "cycle 1 focus 200 13": the 13 characters of "cycle 1 focus" and 7 more. With
  // 5 words instead of 7 it would be refused if it were checked, so the test also shows that a cut
  // line does not reach the record checks.
  text.resize(text.find("cycle 1 focus") + 20);  // killed in the middle of a write
  Flight f;
  std::string error;
  ASSERT_TRUE(Read(text, &f, &error)) << error;
  EXPECT_TRUE(f.cutOff);
  EXPECT_FALSE(f.ended);
  ASSERT_EQ(f.segments.size(), 1u);
  EXPECT_EQ(f.segments[0].cycles.size(), 1u);
  // The six events belong to cycle 1, whose own line was the one cut. They stay, so events can
  // name a cycle that the segment has no record of.
  EXPECT_EQ(f.segments[0].events.size(), 6u);
}

// The process number keeps test runs going on at the same time from sharing a file. Nothing is
// created here, and the caller removes the file.
std::string TempPath(const char* name) {
  const char* base = std::getenv("TMPDIR");
  return std::string(base != nullptr && *base ? base : "/tmp") + "/" + name + "-" +
         std::to_string(getpid());
}

// Read in binary so that the bytes come back as written. A file that cannot be opened gives an
// empty text, which the reader then refuses as an empty file.
std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

TEST(FlightWriter, WritesWhatTheReaderReadsBack) {
  const std::string path = TempPath("flight-round-trip");
  std::vector<std::string> reports;
  FlightWriter writer;
  // The reports are gathered to show that a good run makes none. The lambda refers to the local
  // vector, which is declared before the writer and so outlives it.
  ASSERT_TRUE(writer.Open(path, "zoomscape 2.0b", [&](const std::string& l) {
    reports.push_back(l);
  }));
  FlightSegment first;
  first.seed = 1734973200u;
  first.pictureWidth = 1280;
  first.pictureHeight = 1024;
  first.windowWidth = 1023;
  first.windowHeight = 767;
  first.speed = 4;
  first.steer = SteerMode::CURVED;
  first.filter = FilterMode::LINEAR;
  first.grown = 24;
  writer.Segment(first);
  // Pause and resume leave out `a` and `b`, which their lines have no place for. Both come before
  // the first cycle line, so they name cycle 0.
  writer.Event({0, 0, FlightEvent::Kind::Pause});
  writer.Event({0, 0, FlightEvent::Kind::Resume});
  // The small hash shows the padding: 0xff is written as fourteen zeros and "ff".
  writer.Cycle({0, 320, 256, 0x00000000000000ffull});
  writer.Event({1, 3, FlightEvent::Kind::Speed, 1});
  writer.Event({1, 3, FlightEvent::Kind::Steer, static_cast<int>(SteerMode::LINEAR)});
  writer.Event({1, 9, FlightEvent::Kind::Filter, static_cast<int>(FilterMode::NEAREST)});
  writer.Event({1, 9, FlightEvent::Kind::Window, 1920, 1080});
  // 639 is the largest focus x for a width of 1280 (1280 / 2 - 1), and 1 the smallest y.
  writer.Cycle({1, 639, 1, 0xa5a5a5a5a5a5a5a5ull});
  // Only the seed, the sizes and the pace are set; the expected text below shows what the rest
  // defaults to: speed 1, linear steering, nearest filter, grown 0.
  FlightSegment second;
  second.seed = 7;
  second.pictureWidth = 768;
  second.pictureHeight = 512;
  second.windowWidth = 640;
  second.windowHeight = 480;
  second.pace = PaceMode::SCREEN;
  writer.Segment(second);
  writer.Cycle({0, 1, 255, 0x123456789abcdef0ull});
  // Close adds the "end" line; leaving it to the destructor would give a file without it, and
  // `ended` would be false.
  writer.Close();
  EXPECT_TRUE(reports.empty());
  EXPECT_FALSE(writer.IsOpen());

  const std::string text = Contents(path);
  // The text is compared byte for byte before it is read back: a round trip alone would not notice
  // if writer and reader both changed the format in the same way.
  EXPECT_EQ(text,
            "zoomscape-flight 1\n"
            "program zoomscape 2.0b\n"
            "segment seed 1734973200 picture 1280x1024 window 1023x767 speed 4 steer curved "
            "filter linear grown 24\n"
            "pause 0 0\n"
            "resume 0 0\n"
            "cycle 0 focus 320 256 hash 00000000000000ff\n"
            "change 1 3 speed 1\n"
            "change 1 3 steer linear\n"
            "change 1 9 filter nearest\n"
            "change 1 9 window 1920x1080\n"
            "cycle 1 focus 639 1 hash a5a5a5a5a5a5a5a5\n"
            "segment seed 7 picture 768x512 window 640x480 speed 1 steer linear filter nearest "
            "grown 0 pace screen\n"
            "cycle 0 focus 1 255 hash 123456789abcdef0\n"
            "end\n");
  Flight f;
  std::string error;
  ASSERT_TRUE(Read(text, &f, &error)) << error;
  ASSERT_EQ(f.segments.size(), 2u);
  EXPECT_EQ(f.segments[0].grown, 24u);
  EXPECT_EQ(f.segments[0].steer, SteerMode::CURVED);
  EXPECT_EQ(f.segments[0].filter, FilterMode::LINEAR);
  EXPECT_EQ(f.segments[0].cycles[1].hash, 0xa5a5a5a5a5a5a5a5ull);
  // Event 5 is the window change: pause, resume, speed, steer and filter come before it.
  EXPECT_EQ(f.segments[0].events[5].a, 1920);
  EXPECT_EQ(f.segments[1].cycles[0].focusY, 255);
  EXPECT_EQ(f.segments[0].pace, PaceMode::DETAIL) << "a segment without a pace";
  EXPECT_EQ(f.segments[1].pace, PaceMode::SCREEN);
  EXPECT_TRUE(f.ended);
  unlink(path.c_str());
}

TEST(FlightWriter, EachRecordIsOnDiskAsSoonAsItIsWritten) {
  const std::string path = TempPath("flight-flushed");
  FlightWriter writer;
  ASSERT_TRUE(writer.Open(path, "zoomscape 2.0b", nullptr));
  FlightSegment s;
  // The reader checks these sizes when the file is read back, so they must be within its limits;
  // they also make 192, 128 below a valid focus.
  s.pictureWidth = 768;
  s.pictureHeight = 512;
  s.windowWidth = 640;
  s.windowHeight = 480;
  writer.Segment(s);
  writer.Cycle({0, 192, 128, 1});
  // Read while the writer still holds the file open, as after a kill.
  Flight f;
  std::string error;
  ASSERT_TRUE(Read(Contents(path), &f, &error)) << error;
  EXPECT_FALSE(f.ended);
  ASSERT_EQ(f.segments.size(), 1u);
  EXPECT_EQ(f.segments[0].cycles.size(), 1u);
  unlink(path.c_str());
}

TEST(FlightWriter, AFileThatCannotBeOpenedOrWrittenIsReportedOnce) {
  struct Case {
    std::string path;
    std::string report;
  };
  // The first path fails in fopen. The second opens, and the error comes from the flush of the
  // first header line, so both make Open return false. /dev/full is a Linux device whose writes
  // fail for lack of space.
  const Case cases[] = {
      {"/nonexistent-folder/f.flight",
       "flight file /nonexistent-folder/f.flight cannot be opened: No such file or directory"},
      {"/dev/full", "flight file /dev/full could not be written: No space left on device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::vector<std::string> reports;
    FlightWriter writer;
    EXPECT_FALSE(writer.Open(c.path, "zoomscape 2.0b", [&](const std::string& l) {
      reports.push_back(l);
    }));
    EXPECT_TRUE(writer.Failed());
    // After the failure `file` is null, so these calls write nothing and, as the last check shows,
    // report nothing more.
    writer.Segment(FlightSegment{});
    writer.Cycle({});
    writer.Close();
    EXPECT_EQ(reports, std::vector<std::string>{c.report});
  }
}

// A disk that fills up in mid-run: one report, the run goes on, and the file keeps whole
// records up to the failure.
TEST(FlightWriter, AWriteFailingInMidRunIsReportedOnceAndTheFileStaysReadable) {
  const std::string path = TempPath("flight-full");
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // Going over the limit raises SIGXFSZ, whose default action ends the process; ignored, it lets
  // the write fail with EFBIG, the "File too large" expected below.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  // Only the soft limit is lowered, so that an unprivileged process may raise it again afterwards.
  // Twenty cycle lines of at least 44 bytes make 880 and cannot fit into 300.
  small.rlim_cur = 300;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::vector<std::string> reports;
  FlightWriter writer;
  // Kept for a check after the limit is lifted: the limit holds for the whole process, so a test
  // message going to a file could fail as well.
  const bool opened = writer.Open(path, "zoomscape 2.0b", [&](const std::string& l) {
    reports.push_back(l);
  });
  FlightSegment s;
  s.pictureWidth = 768;
  s.pictureHeight = 512;
  s.windowWidth = 640;
  s.windowHeight = 480;
  writer.Segment(s);
  for (uint32_t c = 0; c < 20; ++c) writer.Cycle({c, 192, 128, c});
  writer.Close();
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_TRUE(opened);
  EXPECT_EQ(reports, std::vector<std::string>{"flight file " + path +
                                              " could not be written: File too large"});
  Flight f;
  std::string error;
  // The write that reaches the limit may leave part of its line in the file. ReadFlight leaves out
  // a last line without its line end, so the file can still be read.
  ASSERT_TRUE(Read(Contents(path), &f, &error)) << error;
  EXPECT_FALSE(f.ended);
  ASSERT_EQ(f.segments.size(), 1u);
  EXPECT_GT(f.segments[0].cycles.size(), 0u);
  EXPECT_LT(f.segments[0].cycles.size(), 20u);
  unlink(path.c_str());
}

// The README shows the format by an example: it must be a flight this reader takes.
TEST(ReadFlight, TheReadmesExample) {
  std::ifstream readme(std::string(ZOOMSCAPE_SOURCE_DIR) + "/README.md");
  ASSERT_TRUE(readme) << "no README";
  std::string example, line;
  bool in = false;
  while (std::getline(readme, line)) {
    // The example is the block that starts with this header, indented by four blanks. The first
    // line without that indent ends it, and the blanks are cut off, since the reader would refuse
    // lines that start with them.
    if (line == "    zoomscape-flight 1") in = true;
    if (!in) continue;
    if (line.rfind("    ", 0) != 0) break;
    example += line.substr(4) + "\n";
  }
  Flight f;
  std::string error;
  ASSERT_TRUE(Read(example, &f, &error)) << error << "\n" << example;
  EXPECT_TRUE(f.ended);
  ASSERT_EQ(f.segments.size(), 1u);
  EXPECT_EQ(f.segments[0].cycles.size(), 2u);
  EXPECT_EQ(f.segments[0].events.size(), 5u);
}

TEST(HashText, SixteenLowerCaseDigits) {
  // Zero still gives sixteen digits, as the reader refuses a hash of any other length.
  EXPECT_EQ(HashText(0), "0000000000000000");
  EXPECT_EQ(HashText(0xfedcba9876543210ull), "fedcba9876543210");
  EXPECT_EQ(HashText(0xaull), "000000000000000a");
}

}  // namespace
