// zoomscape-render's replay mode, run as a program on flights written here: the hashes are
// those of the pictures the synthesis makes for the flight's seeds and foci, so a replay
// that goes wrong anywhere (a focus at the wrong cycle, a missed grown start, a segment
// built with another seed) stops with the cycle named.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <csignal>
#include <cstring>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <regex>
#include <sstream>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "flight/flight_file.h"
#include "image/pix16.h"

#ifndef ZOOMSCAPE_RENDER
#error "ZOOMSCAPE_RENDER names the renderer under test"
#endif
#ifndef ZOOMSCAPE_SOURCE_DIR
#error "ZOOMSCAPE_SOURCE_DIR names the source folder, for the manual page"
#endif

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string err;
};

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// One segment as the window would have flown it.
struct Segment {
  uint32_t seed;
  int width, height;  // picture
  std::string settings;  // "window 320x240 speed 2 steer linear filter nearest"
  uint32_t grown;
  std::vector<std::pair<int, int>> foci;  // per cycle
  std::vector<std::string> changes;       // "change C F ..." lines, in order
  std::string pace;                       // "screen", or empty: the detail pace
};

// The hashes of the pictures a build makes: the grown start, then per cycle the focus, the
// level step from the eleventh cycle on, and the whole expansion.
std::vector<uint64_t> Hashes(const Segment& s) {
  Pix16 pix;
  EXPECT_EQ(pix.SetSize(s.width, s.height), 1);
  pix.seed = s.seed;
  pix.Fill(Pix16::FILL_CENTRE);
  pix.SetCyclePeriods(3, 5, 7);
  for (uint32_t i = 0; i < s.grown; ++i) {
    pix.SetFocus(s.width / 4, s.height / 4);
    pix.Swap();
    pix.Expand(0, s.height / 2 - 1);
  }
  std::vector<uint64_t> hashes;
  for (size_t c = 0; c < s.foci.size(); ++c) {
    pix.SetFocus(s.foci[c].first, s.foci[c].second);
    if (c >= 10) pix.StepCycle();
    pix.Swap();
    pix.Expand(0, s.height / 2 - 1);
    hashes.push_back(PictureHash(pix));
  }
  return hashes;
}

// The flight file; a change line goes before the cycle line of its cycle.
std::string FlightText(const std::vector<Segment>& segments) {
  std::string text = "zoomscape-flight 1\nprogram zoomscape 2.0b\n";
  for (const Segment& s : segments) {
    text += "segment seed " + std::to_string(s.seed) + " picture " + std::to_string(s.width) +
            "x" + std::to_string(s.height) + " " + s.settings + " grown " +
            std::to_string(s.grown) + (s.pace.empty() ? "" : " pace " + s.pace) + "\n";
    const std::vector<uint64_t> hashes = Hashes(s);
    size_t change = 0;
    for (size_t c = 0; c < hashes.size(); ++c) {
      // Changes of this cycle (their cycle number is the second word).
      while (change < s.changes.size() &&
             std::stoul(s.changes[change].substr(7)) <= c) {
        text += s.changes[change++] + "\n";
      }
      char line[96];
      std::snprintf(line, sizeof line, "cycle %zu focus %d %d hash %016" PRIx64 "\n", c,
                    s.foci[c].first, s.foci[c].second, hashes[c]);
      text += line;
    }
  }
  return text + "end\n";
}

class RenderReplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zoomscape-render-replay-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }

  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir / name, std::ios::binary) << text;
  }

  Outcome Render(const std::string& arguments) {
    const fs::path err = dir / "stderr.txt";
    const std::string command = std::string("cd '") + dir.string() + "' && '" + ZOOMSCAPE_RENDER +
                                "' " + arguments + " >/dev/null 2>'" + err.string() + "'";
    Outcome run;
    const int status = std::system(command.c_str());
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = Slurp(err);
    fs::remove(err);
    return run;
  }

  int Frames(const std::string& y4m) const {
    const std::string stream = Slurp(dir / y4m);
    int frames = 0;
    for (size_t at = stream.find("FRAME\n"); at != std::string::npos; at = stream.find("FRAME\n", at + 6)) {
      ++frames;
    }
    return frames;
  }

  std::string Header(const std::string& y4m) const {
    const std::string stream = Slurp(dir / y4m);
    return stream.substr(0, stream.find('\n'));
  }

  fs::path dir;
};

// Two builds, as after a detail change: a grown start in the first, a speed change in the
// middle of a cycle that takes effect at the next, and a filter change.
std::vector<Segment> TwoSegments() {
  return {
      {11, 768, 512, "window 320x240 speed 2 steer linear filter nearest", 6,
       {{192, 128}, {100, 200}, {300, 60}, {383, 255}},
       {"change 1 10 speed 4", "change 1 20 filter linear", "change 2 5 steer curved"}, ""},
      {12, 1024, 768, "window 320x240 speed 4 steer curved filter nearest", 0,
       {{256, 192}, {256, 192}, {40, 300}}, {}, ""},
  };
}

TEST_F(RenderReplayTest, EveryRecordedPictureAgainInTheRecordedFrames) {
  Write("f.flight", FlightText(TwoSegments()));
  const Outcome run = Render("--replay f.flight --y4m f.y4m --quiet");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // 768x512: 134 frames a cycle at speed 2, 38 at speed 4; 1024x768 at speed 4: 60.
  EXPECT_EQ(Frames("f.y4m"), 134 + 134 + 38 + 38 + 60 + 60 + 60);
  EXPECT_EQ(Header("f.y4m").substr(0, 20), "YUV4MPEG2 W320 H240 ");
}

// A flight of the window's screen detail at 1920x1080: its 2304x1280 picture (9 x 5 tiles)
// grown eleven cycles, at the screen pace, then the same picture at the detail pace. Every
// picture is the recorded one; the frames are 128 strips and 6 upload frames of 8 tiles a
// cycle at the screen pace, 320 strips and 45 upload frames at the detail pace.
TEST_F(RenderReplayTest, AScreenDetailFlightAtItsOwnPace) {
  const std::vector<Segment> segments = {
      {21, 2304, 1280, "window 1920x1080 speed 2 steer linear filter nearest", 11,
       {{576, 320}, {900, 200}, {300, 600}}, {}, "screen"},
      {22, 2304, 1280, "window 1920x1080 speed 2 steer curved filter linear", 0,
       {{576, 320}, {100, 500}}, {}, ""},
  };
  Write("f.flight", FlightText(segments));
  const Outcome run = Render("--replay f.flight --window 320x180 --y4m f.y4m --quiet");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Frames("f.y4m"), 3 * (128 + 6) + 2 * (320 + 45));
}

// Pictures of sizes no detail gives, down to the smallest a flight may name: built at their
// own size, every picture the recorded one. A cycle at speed 2 draws a strip of a quarter of
// the picture's height's rows per frame (height / 4 frames), then uploads one 256 x 256 tile
// a frame, the edge tiles cut.
TEST_F(RenderReplayTest, PicturesOfSizesNoDetailGives) {
  struct Size {
    int width, height;
    std::vector<std::pair<int, int>> foci;
    int framesPerCycle;
  };
  const std::vector<Size> sizes = {
      {1000, 600, {{250, 150}, {400, 40}, {120, 290}}, 600 / 4 + 4 * 3},
      {16, 16, {{4, 4}, {1, 7}, {7, 1}}, 16 / 4 + 1},
  };
  for (const Size& size : sizes) {
    const std::string name = std::to_string(size.width) + "x" + std::to_string(size.height);
    Write("f.flight", FlightText({{31, size.width, size.height, "window 320x240 speed 2 steer curved filter linear", 2,
                                   size.foci, {}, ""}}));
    const Outcome run = Render("--replay f.flight --y4m f.y4m --quiet");
    ASSERT_EQ(run.status, 0) << name << ": " << run.err;
    EXPECT_EQ(run.err, "") << name;
    EXPECT_EQ(Frames("f.y4m"), 3 * size.framesPerCycle) << name;
  }
}

// A flight of the web page, whose canvas was resized: a 640x480 canvas's 768x576 picture
// (3 x 3 tiles) at the screen pace, the canvas made 800x600 in its second cycle, then the
// build for that size, 1024x768 (4 x 3 tiles), also at the screen pace. At speed 4 a cycle
// is 32 strips of 8 rows at either size (the 768x512 picture's own strips), then 5 upload
// frames of two tiles at 768x576 and 6 of two at 1024x768, where the detail pace would
// take 36 + 9 and 48 + 12 frames.
TEST_F(RenderReplayTest, AFlightOfTheResizedPageAtItsPictures) {
  const std::vector<Segment> segments = {
      {31, 768, 576, "window 640x480 speed 4 steer linear filter nearest", 9,
       {{192, 144}, {192, 144}, {192, 144}}, {"change 1 20 window 800x600"}, "screen"},
      {32, 1024, 768, "window 800x600 speed 4 steer linear filter nearest", 9,
       {{256, 192}, {1, 100}}, {}, "screen"},
  };
  Write("f.flight", FlightText(segments));
  const Outcome run = Render("--replay f.flight --window 320x240 --y4m f.y4m --quiet");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Frames("f.y4m"), 3 * (32 + 5) + 2 * (32 + 6));
}

TEST_F(RenderReplayTest, CyclesAreCountedAcrossTheSegments) {
  Write("f.flight", FlightText(TwoSegments()));
  struct Cut {
    std::string arguments;
    int frames;
  };
  const std::vector<Cut> cuts = {
      {"--from-cycle 3 --to-cycle 4", 38 + 60},
      {"--from-cycle 4", 60 + 60 + 60},
      {"--to-cycle 1", 134 + 134},
      {"--from-cycle 2 --to-cycle 2", 38},
      {"--from-cycle 6 --to-cycle 99", 60},
  };
  for (const Cut& cut : cuts) {
    const Outcome run = Render("--replay f.flight --y4m cut.y4m --quiet " + cut.arguments);
    ASSERT_EQ(run.status, 0) << cut.arguments << ": " << run.err;
    EXPECT_EQ(Frames("cut.y4m"), cut.frames) << cut.arguments;
  }
}

TEST_F(RenderReplayTest, FramesOfAnyRequestedSize) {
  Write("f.flight", FlightText(TwoSegments()));
  const Outcome run = Render("--replay f.flight --window 200x150 --from-cycle 3 --to-cycle 3 "
                             "--frames-dir frames --quiet");
  ASSERT_EQ(run.status, 0) << run.err;
  int count = 0;
  for (const auto& entry : fs::directory_iterator(dir / "frames")) {
    (void)entry;
    ++count;
  }
  EXPECT_EQ(count, 38);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, (dir / "frames/frame-00037.png").c_str()));
  EXPECT_EQ(image.width, 200u);
  EXPECT_EQ(image.height, 150u);
  png_image_free(&image);
}

// The filter change is made before frame 20 of cycle 1 is drawn, not at the cycle's start.
TEST_F(RenderReplayTest, AFilterChangeTakesEffectAtItsFrame) {
  std::vector<Segment> plain = TwoSegments();
  plain[0].changes = {"change 1 10 speed 4"};
  Write("linear.flight", FlightText(TwoSegments()));
  Write("nearest.flight", FlightText(plain));
  for (const char* name : {"linear", "nearest"}) {
    const Outcome run = Render(std::string("--replay ") + name + ".flight --from-cycle 1 --to-cycle 1 --frames-dir " +
                               name + " --quiet");
    ASSERT_EQ(run.status, 0) << run.err;
  }
  for (int frame : {0, 19, 20, 133}) {
    char file[32];
    std::snprintf(file, sizeof file, "frame-%05d.png", frame);
    const bool same = Slurp(dir / "linear" / file) == Slurp(dir / "nearest" / file);
    EXPECT_EQ(same, frame < 20) << file;
  }
}

TEST_F(RenderReplayTest, APictureThatDiffersStopsTheReplayAtItsCycle) {
  struct Case {
    size_t segment, cycle;
    std::string named;
  };
  const std::vector<Case> cases = {
      {0, 0, "cycle 0 of segment 1"},
      {0, 2, "cycle 2 of segment 1"},
      {1, 1, "cycle 1 of segment 2 (cycle 5 of the flight)"},
  };
  for (const Case& c : cases) {
    std::vector<Segment> segments = TwoSegments();
    // The recorded focus moved by one pixel: the replay makes another picture there.
    segments[c.segment].foci[c.cycle].first += 1;
    std::string text = FlightText(segments);
    // ... while the file keeps the hash of the flight as flown.
    const std::vector<uint64_t> flown = Hashes(TwoSegments()[c.segment]);
    std::vector<uint64_t> changed = Hashes(segments[c.segment]);
    char from[20], to[20];
    std::snprintf(from, sizeof from, "%016" PRIx64, changed[c.cycle]);
    std::snprintf(to, sizeof to, "%016" PRIx64, flown[c.cycle]);
    text.replace(text.find(from), 16, to);
    Write("changed.flight", text);
    const Outcome run = Render("--replay changed.flight --y4m out.y4m");
    EXPECT_EQ(run.status, 1) << c.named;
    const std::string last = run.err.substr(run.err.rfind("zoomscape-render: changed.flight"));
    EXPECT_EQ(last, "zoomscape-render: changed.flight: " + c.named +
                        ": picture differs from the recording\n");
  }
}

TEST_F(RenderReplayTest, RefusalsNameTheirReason) {
  Write("f.flight", FlightText(TwoSegments()));
  Write("v2.flight", "zoomscape-flight 2\n");
  Write("empty.flight", "zoomscape-flight 1\nprogram zoomscape 2.0b\nend\n");
  struct Case {
    std::string arguments;
    std::string error;  // the start of the line
  };
  const std::vector<Case> cases = {
      {"--replay missing.flight --y4m o.y4m", "cannot read missing.flight: "},
      {"--replay v2.flight --y4m o.y4m", "v2.flight line 1"},
      {"--replay empty.flight --y4m o.y4m", "empty.flight holds no finished cycle"},
      {"--replay f.flight --y4m o.y4m --from-cycle 7", "--from-cycle 7 is past the flight's last cycle, 6"},
      {"--replay f.flight --y4m o.y4m --from-cycle 3 --to-cycle 2", "--to-cycle 2 comes before --from-cycle 3"},
      {"--replay f.flight --y4m o.y4m --speed 3", "--speed cannot be used with --replay: the flight sets it"},
      {"--replay f.flight --y4m o.y4m --seed 3", "--seed cannot be used with --replay: the flight sets it"},
      {"--frames 10 --replay f.flight --y4m o.y4m", "--frames cannot be used with --replay: the flight sets it"},
      {"--replay f.flight", "nothing would be written: give --frames-dir or --y4m (see --help)"},
      {"--replay f.flight --y4m o.y4m --window 640", "bad value for --window: 640"},
      {"--replay f.flight --y4m o.y4m --from-cycle -1", "bad value for --from-cycle: -1"},
      {"--replay f.flight --y4m o.y4m --to-cycle", "--to-cycle needs a value"},
      {"--replay f.flight --y4m o.y4m --bogus", "unknown option --bogus (see --help)"},
  };
  for (const Case& c : cases) {
    const Outcome run = Render(c.arguments);
    EXPECT_EQ(run.status, 2) << c.arguments << ": " << run.err;
    const std::string start = "zoomscape-render: " + c.error;
    EXPECT_EQ(run.err.substr(0, start.size()), start) << c.arguments;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
  }
  EXPECT_FALSE(fs::exists(dir / "o.y4m")) << "nothing is written for a refused replay";
}

// ---- a render asked to end by a signal ----

// A renderer run in `dir` that gets `signal` once its outputs hold three frames. The
// process must end by that signal (a shell reports 128 + it), and what it wrote must be
// whole frames; the stream's frame count and the files are checked by the caller.
struct Stopped {
  bool signalled = false;
  int endedBy = 0;
  std::string err;
};

class RenderStopTest : public RenderReplayTest {
 protected:
  static constexpr int kWidth = 320, kHeight = 240;
  static constexpr size_t kFrameBytes = size_t{kWidth} * kHeight * 3 / 2;

  // Whole frames in the stream by its size; only its first line is read, as it grows. The
  // size is taken once the header has been read: taken before, it may be that of a file
  // shorter than the header read a moment later.
  size_t StreamFrames() const {
    std::ifstream in(dir / "out.y4m", std::ios::binary);
    std::string header;
    if (!std::getline(in, header) || in.eof()) return 0;
    std::error_code code;
    const auto size = fs::file_size(dir / "out.y4m", code);
    if (code || size < header.size() + 1) return 0;
    return (size - header.size() - 1) / (6 + kFrameBytes);
  }

  Stopped StopBy(int signal, const std::vector<std::string>& arguments) {
    const fs::path err = dir / "stderr.txt";
    fs::remove_all(dir / "frames");
    fs::remove(dir / "out.y4m");
    const pid_t child = fork();
    if (child == 0) {
      // As a terminal or a batch system starts it: the three signals at their defaults.
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      for (int s : {SIGINT, SIGTERM, SIGHUP}) std::signal(s, SIG_DFL);
      if (chdir(dir.c_str()) != 0) _exit(120);
      std::freopen("/dev/null", "w", stdout);
      std::freopen(err.c_str(), "w", stderr);
      std::vector<char*> argv{const_cast<char*>(ZOOMSCAPE_RENDER)};
      for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(ZOOMSCAPE_RENDER, argv.data());
      _exit(121);
    }
    Stopped run;
    for (int i = 0; i < 6000 && StreamFrames() < 3; ++i) usleep(10000);
    EXPECT_GE(StreamFrames(), 3u) << "no frames within a minute";
    kill(child, signal);
    int status = 0;
    pid_t ended = 0;
    // A render that goes on after the first signal is ended for good after a minute.
    for (int i = 0; i < 6000 && (ended = waitpid(child, &status, WNOHANG)) == 0; ++i) usleep(10000);
    if (ended == 0) {
      ADD_FAILURE() << "still running a minute after signal " << signal;
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
    }
    run.signalled = WIFSIGNALED(status);
    run.endedBy = WIFSIGNALED(status) ? WTERMSIG(status) : -WEXITSTATUS(status);
    run.err = Slurp(err);
    return run;
  }

  // The stream holds whole frames only, and the PNG files are the same frames, each whole.
  void ExpectWholeFrames(size_t frames, const std::string& why) {
    const std::string stream = Slurp(dir / "out.y4m");
    const size_t header = stream.find('\n') + 1;
    EXPECT_EQ(stream.size(), header + frames * (6 + kFrameBytes)) << why << ": the stream ends inside a frame";
    for (size_t f = 0; f < frames; ++f) {
      ASSERT_EQ(stream.compare(header + f * (6 + kFrameBytes), 6, "FRAME\n"), 0) << why << ": frame " << f;
    }
    size_t files = 0;
    std::error_code code;
    for (const auto& entry : fs::directory_iterator(dir / "frames", code)) {
      (void)entry;
      ++files;
    }
    EXPECT_EQ(files, frames) << why << ": one PNG file a frame, and no other file";
    for (size_t f = 0; f < frames; ++f) {
      char name[48];
      std::snprintf(name, sizeof name, "frames/frame-%05zu.png", f);
      png_image image{};
      image.version = PNG_IMAGE_VERSION;
      ASSERT_TRUE(png_image_begin_read_from_file(&image, (dir / name).c_str())) << why << ": " << name;
      image.format = PNG_FORMAT_RGB;
      std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
      EXPECT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) << why << ": " << name << " is cut";
      png_image_free(&image);
    }
  }

  // The progress line's last state: where the render stopped, of how many frames.
  void ExpectStoppedLine(const std::string& err, size_t frames, const std::string& why) {
    const std::string last = err.substr(err.rfind('\r') + 1);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(last, m, std::regex(R"(zoomscape-render: (\d+)/(\d+) frames, [0-9.]+ fps, stopped *\n)")))
        << why << ": " << last;
    EXPECT_EQ(std::stoul(m[1]), frames) << why;
    EXPECT_LT(std::stoul(m[1]), std::stoul(m[2])) << why << ": stopped before the end";
  }
};

TEST_F(RenderStopTest, AZoomStopsAfterAWholeFrameAtTheFirstSignal) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    const std::string why = strsignal(signal);
    const Stopped run = StopBy(signal, {"--frames", "100000", "--seed", "3", "--window", "320x240", "--y4m",
                                        "out.y4m", "--frames-dir", "frames", "--threads", "2"});
    EXPECT_TRUE(run.signalled) << why << ": ended with status " << -run.endedBy << "\n" << run.err;
    EXPECT_EQ(run.endedBy, signal) << why;
    const size_t frames = StreamFrames();
    ExpectWholeFrames(frames, why);
    ExpectStoppedLine(run.err, frames, why);
  }
}

TEST_F(RenderStopTest, AReplayStopsAfterAWholeFrameAtTheFirstSignal) {
  // A long flight at the slowest speed: far more frames than render before the signal.
  Segment long_flight{21, 768, 512, "window 320x240 speed 1 steer curved filter nearest", 0, {}, {}, ""};
  for (int c = 0; c < 60; ++c) long_flight.foci.push_back({100 + 3 * c, 60 + 2 * c});
  Write("long.flight", FlightText({long_flight}));
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    const std::string why = strsignal(signal);
    const Stopped run = StopBy(signal, {"--replay", "long.flight", "--y4m", "out.y4m", "--frames-dir", "frames"});
    EXPECT_TRUE(run.signalled) << why << ": ended with status " << -run.endedBy << "\n" << run.err;
    EXPECT_EQ(run.endedBy, signal) << why;
    const size_t frames = StreamFrames();
    ExpectWholeFrames(frames, why);
    ExpectStoppedLine(run.err, frames, why);
  }
}

// ---- the replay options in the same words in the help and the manual page ----

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

const char kReplayHeading[] = "Replay mode (a flight recorded in the window, drawn again):";

// The help's replay section: its heading up to the exit status.
std::string HelpReplaySection(const std::string& help) {
  const size_t start = help.find(kReplayHeading);
  const size_t end = help.find("Exit status:");
  if (start == std::string::npos || end == std::string::npos || end < start) return "";
  return help.substr(start, end - start);
}

// "names | words" per option: an option line, then the lines indented below its words.
std::string HelpEntries(const std::string& section) {
  std::string entries;
  const std::regex entry("^  (-[^ ].*?)  +(.*)$");
  const std::regex more("^ {22}(.*)$");
  for (const std::string& line : LinesOf(section)) {
    std::smatch m;
    if (std::regex_match(line, m, more)) {
      entries.insert(entries.size() - 1, " " + m[1].str());
    } else if (std::regex_match(line, m, entry)) {
      entries += m[1].str() + " | " + m[2].str() + "\n";
    }
  }
  return entries;
}

std::string PlainTroff(std::string text) {
  text = std::regex_replace(text, std::regex(R"(\\f[BIRP])"), "");
  text = std::regex_replace(text, std::regex(R"(\\-)"), "-");
  return text;
}

// The manual's replay subsection in the same form: ".TP", the names, the words.
std::string ManualEntries(const std::string& page) {
  std::vector<std::pair<std::string, std::string>> options;
  bool inSection = false, tag = false;
  for (const std::string& line : LinesOf(page)) {
    if (line.rfind(".SS", 0) == 0 || line.rfind(".SH", 0) == 0) {
      inSection = line == ".SS Replay mode";
      continue;
    }
    if (!inSection || (line.rfind(".", 0) == 0 && line != ".TP")) continue;
    if (line == ".TP") {
      tag = true;
    } else if (tag) {
      options.emplace_back(PlainTroff(line), "");
      tag = false;
    } else if (!options.empty()) {
      std::string& words = options.back().second;
      words += (words.empty() ? "" : " ") + PlainTroff(line);
    }
  }
  std::string entries;
  for (const auto& [names, words] : options) entries += names + " | " + words + "\n";
  return entries;
}

// (The README shows the whole help, held to it by the renderer's own test.)
TEST(RenderReplayText, TheManualPageSaysWhatTheHelpSays) {
  FILE* pipe = popen((std::string("'") + ZOOMSCAPE_RENDER + "' --help").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string help;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) help.append(buffer, n);
  ASSERT_EQ(pclose(pipe), 0);
  const std::string section = HelpReplaySection(help);
  ASSERT_NE(section, "") << help;
  const std::string entries = HelpEntries(section);
  ASSERT_EQ(std::count(entries.begin(), entries.end(), '\n'), 6) << entries;

  const std::string page = Slurp(fs::path(ZOOMSCAPE_SOURCE_DIR) / "desktop/zoomscape-render.1");
  EXPECT_EQ(ManualEntries(page), entries);
}

}  // namespace
