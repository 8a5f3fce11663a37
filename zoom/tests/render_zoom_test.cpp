// The renderer's zoom mode, end to end: the real zoomscape-render on an off-screen context,
// its PNG frames read back and compared, its YUV4MPEG2 stream counted, its progress line and
// its refusals.
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#ifndef ZOOMSCAPE_RENDER
#error "ZOOMSCAPE_RENDER names the renderer under test"
#endif

namespace {

namespace fs = std::filesystem;

struct Frame {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
  // Brightness at a point, 0 outside.
  int Luma(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return (p[0] * 2 + p[1] * 5 + p[2]) / 8;
  }
};

bool ReadPng(const fs::path& file, Frame* frame) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  frame->width = static_cast<int>(image.width);
  frame->height = static_cast<int>(image.height);
  frame->rgb.resize(PNG_IMAGE_SIZE(image));
  return png_image_finish_read(&image, nullptr, frame->rgb.data(), 0, nullptr) != 0;
}

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the renderer with the arguments, collecting standard output and error in files.
Outcome Render(const fs::path& dir, const std::string& arguments) {
  const fs::path out = dir / "stdout", err = dir / "stderr";
  const std::string command = std::string("'") + ZOOMSCAPE_RENDER + "' " + arguments + " >'" +
                              out.string() + "' 2>'" + err.string() + "'";
  Outcome run;
  const int status = std::system(command.c_str());
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  auto slurp = [](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  run.out = slurp(out);
  run.err = slurp(err);
  return run;
}

class RenderZoomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zoomscape-render-zoom-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

// Mean brightness difference of frame b against frame a seen through a zoom by `scale`
// about the fixed point (fx, fy): b(p) is compared with a(f + (p - f) / scale). Sampled on a
// grid inside the window, away from its edges.
double WarpError(const Frame& a, const Frame& b, double fx, double fy, double scale) {
  double sum = 0;
  int n = 0;
  for (int y = 40; y < b.height - 40; y += 5) {
    for (int x = 40; x < b.width - 40; x += 5) {
      const int sx = static_cast<int>(std::lround(fx + (x - fx) / scale));
      const int sy = static_cast<int>(std::lround(fy + (y - fy) / scale));
      sum += std::abs(b.Luma(x, y) - a.Luma(sx, sy));
      ++n;
    }
  }
  return sum / n;
}

double Difference(const Frame& a, const Frame& b) { return WarpError(a, b, 0, 0, 1.0); }

struct Fit {
  double x, y, error;
};

// The fixed point of the zoom from frame a to frame b, for a known growth.
Fit FindFixedPoint(const Frame& a, const Frame& b, double scale) {
  Fit best{0, 0, 1e9};
  auto search = [&](double x0, double x1, double y0, double y1, double step) {
    for (double y = y0; y <= y1; y += step) {
      for (double x = x0; x <= x1; x += step) {
        const double e = WarpError(a, b, x, y, scale);
        if (e < best.error) best = {x, y, e};
      }
    }
  };
  search(-160, a.width + 160, -120, a.height + 120, 16);
  search(best.x - 16, best.x + 16, best.y - 16, best.y + 16, 2);
  return best;
}

// Speed 4 at the low detail: 38 frames per cycle, the plane growing by 2^(1/38) a frame. The
// window holds the cursor at the centre for the first three cycles; the path file then
// keeps it there for four more, until the seed has grown into a picture that fills much of
// the window, and moves it right of and below the centre for the eighth cycle.
constexpr int kCycle = 38;

TEST_F(RenderZoomTest, FramesGrowTowardTheCursorAndNeverJumpAtACycleStart) {
  {
    std::ofstream path(dir / "path.txt");
    path << "320 240\n320 240\n320 240\n320 240\n360 270\n";
  }
  const fs::path frames = dir / "out";
  const Outcome run = Render(dir, "--frames 300 --speed 4 --seed 7 --quiet --path '" +
                                      (dir / "path.txt").string() + "' --frames-dir '" +
                                      frames.string() + "'");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "") << "--quiet writes no progress";
  std::vector<Frame> all(300);
  for (int k = 0; k < 300; ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%05d.png", k);
    ASSERT_TRUE(ReadPng(frames / name, &all[k])) << name;
    ASSERT_EQ(all[k].width, 640);
    ASSERT_EQ(all[k].height, 480);
  }
  EXPECT_FALSE(fs::exists(frames / "frame-00300.png"));

  // Every frame moves on from the one before, once the seed has grown beyond a few pixels
  // (a speck may look the same one frame later).
  for (int k = 5 * kCycle; k + 1 < 300; ++k) {
    EXPECT_NE(all[k].rgb, all[k + 1].rgb) << "frame " << k + 1 << " is a copy";
  }

  const double growth = std::pow(2.0, 4.0 / kCycle);  // over four frames
  // Zooming into the centre: points move outward from the middle of the window.
  for (int k : {5 * kCycle + 5, 6 * kCycle + 20}) {
    const Fit fit = FindFixedPoint(all[k], all[k + 4], growth);
    EXPECT_NEAR(fit.x, 320, 6) << "frame " << k;
    EXPECT_NEAR(fit.y, 240, 6) << "frame " << k;
    EXPECT_LT(fit.error, 0.5 * Difference(all[k], all[k + 4])) << "frame " << k;
  }
  // Toward the cursor: the zoom's fixed point lies out along the line from the centre
  // through the cursor.
  for (int k : {7 * kCycle + 4, 7 * kCycle + 18, 7 * kCycle + 29}) {
    const Fit fit = FindFixedPoint(all[k], all[k + 4], growth);
    const double dx = fit.x - 320, dy = fit.y - 240;
    const double cx = 360 - 320, cy = 270 - 240;
    const double cosine = (dx * cx + dy * cy) / (std::hypot(dx, dy) * std::hypot(cx, cy));
    EXPECT_GT(cosine, 0.98) << "frame " << k << " fixed point " << fit.x << "," << fit.y;
    EXPECT_GT(std::hypot(dx, dy), std::hypot(cx, cy)) << "frame " << k;
    EXPECT_LT(fit.error, 0.5 * Difference(all[k], all[k + 4])) << "frame " << k;
  }

  // The last frame of a cycle and the first of the next differ no more than neighbouring
  // frames inside the cycles do.
  for (int m = 3; m * kCycle < 300; ++m) {
    const int start = m * kCycle;
    double inside = 0;
    for (int k : {start - 6, start - 4, start - 2, start + 1, start + 3}) {
      if (k + 1 < 300) inside = std::max(inside, Difference(all[k], all[k + 1]));
    }
    EXPECT_LE(Difference(all[start - 1], all[start]), 1.5 * inside) << "cycle start " << start;
  }
}

uint64_t Fnv1a(const std::vector<uint8_t>& bytes) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (uint8_t b : bytes) hash = (hash ^ b) * 0x100000001b3ull;
  return hash;
}

// The frames are encoded on worker threads, straight from the read-back buffer and with a
// fast deflate; their pixels are those the renderer wrote when it encoded them one by one
// on its own thread (fingerprints of the decoded RGB of that renderer's files).
TEST_F(RenderZoomTest, FramesKeepTheirPixelsWhateverTheEncoding) {
  const fs::path frames = dir / "out";
  const Outcome run = Render(dir, "--frames 400 --speed 4 --seed 7 --quiet --frames-dir '" +
                                      frames.string() + "'");
  ASSERT_EQ(run.status, 0) << run.err;
  struct Case {
    int frame;
    uint64_t fingerprint;
  } cases[] = {{100, 0x91ea3baf82a41204ull}, {250, 0x06b6eadc57611412ull}, {399, 0x0b6ab1bd725a2fe3ull}};
  for (const Case& c : cases) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%05d.png", c.frame);
    Frame f;
    ASSERT_TRUE(ReadPng(frames / name, &f)) << name;
    EXPECT_EQ(Fnv1a(f.rgb), c.fingerprint) << name;
  }
  for (int k = 0; k < 400; ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%05d.png", k);
    ASSERT_TRUE(fs::exists(frames / name)) << name;
  }
  EXPECT_FALSE(fs::exists(frames / "frame-00400.png"));
}

TEST_F(RenderZoomTest, Y4mStreamHasTheHeaderAndOneFramePerFrame) {
  const fs::path file = dir / "zoom.y4m";
  const fs::path frames = dir / "out";
  Outcome run = Render(dir, "--frames 200 --speed 4 --window 320x240 --seed 3 --quiet --y4m '" +
                                file.string() + "' --frames-dir '" + frames.string() + "'");
  ASSERT_EQ(run.status, 0) << run.err;
  std::ifstream in(file, std::ios::binary);
  const std::string stream(std::istreambuf_iterator<char>(in), {});
  const std::string header = "YUV4MPEG2 W320 H240 F60:1 Ip A1:1 C420jpeg\n";
  ASSERT_EQ(stream.compare(0, header.size(), header), 0) << stream.substr(0, 60);
  const size_t frameBytes = 6 + 320 * 240 * 3 / 2;
  ASSERT_EQ(stream.size(), header.size() + 200 * frameBytes);
  for (int k = 0; k < 200; ++k) {
    EXPECT_EQ(stream.compare(header.size() + k * frameBytes, 6, "FRAME\n"), 0) << k;
  }
  // The stream carries the same frames as the PNG files: the last one's luma plane, row by
  // row from the top, is the full-range luma of its PNG (which shows a grown picture).
  Frame last;
  ASSERT_TRUE(ReadPng(frames / "frame-00199.png", &last));
  int lit = 0;
  for (int i = 0; i < 320 * 240; ++i) lit += last.Luma(i % 320, i / 320) > 16 ? 1 : 0;
  ASSERT_GT(lit, 400);
  const uint8_t* luma =
      reinterpret_cast<const uint8_t*>(stream.data()) + header.size() + 199 * frameBytes + 6;
  int worst = 0;
  for (int y = 0; y < 240; ++y) {
    for (int x = 0; x < 320; ++x) {
      const uint8_t* p = &last.rgb[(y * 320 + x) * 3];
      const double expected = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
      worst = std::max(worst, static_cast<int>(std::lround(std::abs(luma[y * 320 + x] - expected))));
    }
  }
  EXPECT_LE(worst, 1);

  // "-" streams to standard output, with the progress line on standard error.
  run = Render(dir, "--frames 5 --window 320x240 --y4m -");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.size(), header.size() + 5 * frameBytes);
  EXPECT_EQ(run.out.compare(0, header.size(), header), 0);
  EXPECT_NE(run.err.find("5/5 frames"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.rfind("zoomscape-render: seed ", 0), 0u) << "the seed taken from the clock";
  EXPECT_NE(run.err.find("fps"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.back(), '\n');
}

// The autopilot steers from the picture alone: the same seed gives the same zoom every time,
// and it is not the zoom into the centre.
TEST_F(RenderZoomTest, AutopilotSteersTheSameWayForTheSameSeed) {
  auto slurp = [](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string common = "--frames 420 --speed 4 --seed 7 --quiet --y4m ";
  for (const char* name : {"a.y4m", "b.y4m"}) {
    const Outcome run = Render(dir, common + "'" + (dir / name).string() + "' --autopilot");
    ASSERT_EQ(run.status, 0) << run.err;
  }
  const Outcome centre = Render(dir, common + "'" + (dir / "centre.y4m").string() + "'");
  ASSERT_EQ(centre.status, 0) << centre.err;
  const std::string a = slurp(dir / "a.y4m");
  ASSERT_GT(a.size(), 420u * 640 * 480);
  EXPECT_EQ(a, slurp(dir / "b.y4m"));
  const std::string c = slurp(dir / "centre.y4m");
  ASSERT_EQ(a.size(), c.size());
  // By the end the two zooms are elsewhere.
  const size_t frameBytes = a.size() / 420;
  EXPECT_NE(a.substr(a.size() - frameBytes), c.substr(c.size() - frameBytes));
  // The autopilot's run opens on a grown picture, the centre's on the seed's speck: lit
  // pixels of the first frame's brightness plane.
  auto litInFirstFrame = [](const std::string& stream) {
    const size_t start = stream.find("FRAME\n");
    if (start == std::string::npos) return size_t{0};
    const std::string luma = stream.substr(start + 6, 640 * 480);
    return static_cast<size_t>(std::count_if(luma.begin(), luma.end(),
                                             [](char y) { return static_cast<uint8_t>(y) > 8; }));
  };
  EXPECT_LT(litInFirstFrame(c), 100u) << "four pixels of a 768 x 512 picture, 1.1 times as tall as the window";
  EXPECT_GT(litInFirstFrame(a), 10000u) << "128 x 128 pixels of the picture";
}

TEST_F(RenderZoomTest, PathFileSteersAndBadOptionsAreRefused) {
  {
    std::ofstream path(dir / "path.txt");
    path << "600 40\n\n100 400\n";
  }
  const fs::path frames = dir / "out";
  const Outcome good = Render(dir, "--frames 3 --seed 1 --quiet --steer curved --filter linear --path '" +
                                   (dir / "path.txt").string() + "' --frames-dir '" +
                                   frames.string() + "'");
  EXPECT_EQ(good.status, 0) << good.err;
  EXPECT_TRUE(fs::exists(frames / "frame-00002.png"));

  {
    std::ofstream bad(dir / "bad.txt");
    bad << "600 40\nsideways\n";
  }
  struct Case {
    const char* arguments;
    const char* says;
  } cases[] = {
      {"--frames 0", "--frames"},
      {"--frames 10 --steer sideways", "--steer"},
      {"--frames 10 --filter blurry", "--filter"},
      {"--frames 10 --window 640", "--window"},
      {"--frames 10 --speed 5", "--speed"},
      {"--frames 10 --cursor 3", "--cursor"},
      {"--frames", "--frames"},
      {"--frames 10", "nothing would be written: give --frames-dir or --y4m"},
      {"--frames 10 --quiet --speed 3", "nothing would be written: give --frames-dir or --y4m"},
      {"--frames 10 --autopilot --cursor 3,3", "--autopilot"},
  };
  for (const Case& c : cases) {
    const Outcome run = Render(dir, c.arguments);
    EXPECT_EQ(run.status, 2) << c.arguments;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << c.arguments << ": " << run.err;
  }
  const std::string out = " --frames-dir '" + (dir / "refused").string() + "'";
  const Outcome missing = Render(dir, "--frames 3 --path '" + (dir / "none.txt").string() + "'" + out);
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("none.txt"), std::string::npos) << missing.err;
  const Outcome malformed = Render(dir, "--frames 3 --path '" + (dir / "bad.txt").string() + "'" + out);
  EXPECT_EQ(malformed.status, 2);
  EXPECT_NE(malformed.err.find("bad.txt:2"), std::string::npos) << malformed.err;
}

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Lit pixels of a frame's luma plane in a YUV4MPEG2 stream of 640x480 frames.
int LitInFrame(const std::string& stream, int frame) {
  const size_t header = stream.find('\n') + 1;
  const size_t frameBytes = 6 + 640 * 480 * 3 / 2;
  int lit = 0;
  for (size_t i = 0; i < 640 * 480; ++i) {
    lit += static_cast<uint8_t>(stream[header + frame * frameBytes + 6 + i]) > 16 ? 1 : 0;
  }
  return lit;
}

// A picture of its own size: 1000x600 is none of the detail sizes, and its 300 window rows
// are no multiple of speed 4's strips of 8, yet each cycle ends with its picture shown.
TEST_F(RenderZoomTest, AnyEvenPictureSizeZoomsAndSizesThatDoNotFitAreRefused) {
  const std::string common = "--frames 300 --speed 4 --seed 7 --quiet --y4m ";
  const fs::path sized = dir / "sized.y4m", standard = dir / "standard.y4m";
  Outcome run = Render(dir, common + "'" + sized.string() + "' --size 1000x600");
  ASSERT_EQ(run.status, 0) << run.err;
  run = Render(dir, common + "'" + standard.string() + "'");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string a = Slurp(sized), b = Slurp(standard);
  ASSERT_EQ(a.size(), b.size()) << "the frames are the window's whatever the picture";
  const size_t frameBytes = 6 + 640 * 480 * 3 / 2;
  EXPECT_NE(a.substr(a.size() - frameBytes), b.substr(b.size() - frameBytes));
  // The start picture is four pixels; by the sixth cycle (50 frames each) it has grown
  // into a patch, which it would not if the cycles never showed their pictures.
  EXPECT_GT(LitInFrame(a, 299), 2000);
  EXPECT_GT(LitInFrame(a, 299), 4 * LitInFrame(a, 149));
  // --detail after --size takes the detail's picture again, as for a still.
  run = Render(dir, common + "'" + (dir / "detail.y4m").string() + "' --size 1000x600 --detail low");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Slurp(dir / "detail.y4m"), b);

  struct Case {
    const char* arguments;
    const char* says;
  } cases[] = {
      {"--size 200000x200000", "a 200000x200000 picture with 640x480 frames does not fit in memory"},
      {"--size 40022x64", "a 40022x64 picture cannot be cut into tiles"},
      {"--size 2147483648x4", "a 2147483648x4 picture is too large for the zoom"},
      {"--size 1000x601", "bad value for --size: 1000x601"},
      {"--threads 0", "bad value for --threads: 0"},
      {"--threads 65", "bad value for --threads: 65"},
      {"--threads two", "bad value for --threads: two"},
      {"--pace fast", "bad value for --pace: fast"},
  };
  for (const Case& c : cases) {
    const fs::path out = dir / "refused";
    run = Render(dir, std::string("--frames 3 --seed 1 ") + c.arguments + " --frames-dir '" +
                          out.string() + "'");
    EXPECT_EQ(run.status, 2) << c.arguments;
    EXPECT_EQ(run.err.rfind(std::string("zoomscape-render: ") + c.says, 0), 0u)
        << c.arguments << ": " << run.err;
    EXPECT_FALSE(fs::exists(out / "frame-00000.png")) << c.arguments;
  }
}

// The screen pace is the smallest detail's own pace at its size, and a faster zoom at a
// larger one: 134 frames a doubling at speed 2 instead of 1024x768's 204.
TEST_F(RenderZoomTest, TheScreenPaceIsTheSmallestDetailsPace) {
  const std::string common = "--frames 300 --seed 9 --quiet --y4m ";
  const auto stream = [&](const std::string& name, const std::string& options) {
    const fs::path out = dir / name;
    const Outcome run = Render(dir, common + "'" + out.string() + "' " + options);
    EXPECT_EQ(run.status, 0) << options << ": " << run.err;
    return Slurp(out);
  };
  const std::string low = stream("low.y4m", "");
  EXPECT_TRUE(stream("low-screen.y4m", "--pace screen") == low) << "the frames differ";
  EXPECT_TRUE(stream("low-detail.y4m", "--pace detail") == low) << "the frames differ";
  const std::string medium = stream("medium.y4m", "--detail medium");
  const std::string fast = stream("medium-screen.y4m", "--detail medium --pace screen");
  ASSERT_EQ(medium.size(), fast.size());
  const size_t frameBytes = 6 + 640 * 480 * 3 / 2;
  const size_t header = medium.find('\n') + 1;
  // The first frame is the same start picture at the same size; frame 150 is in the
  // second cycle at the screen pace, still in the first at the detail pace.
  const auto frame = [&](const std::string& s, size_t i) {
    return s.substr(header + i * frameBytes, frameBytes);
  };
  EXPECT_TRUE(frame(medium, 0) == frame(fast, 0)) << "the first frames differ";
  EXPECT_TRUE(frame(medium, 150) != frame(fast, 150)) << "frame 150 is the same";
}

// Threads of a running renderer by name (the rasteriser's are llvmpipe-0, llvmpipe-1, ...).
std::map<std::string, int> ThreadNames(pid_t pid) {
  std::map<std::string, int> names;
  std::error_code code;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", code)) {
    std::string name;
    std::ifstream(task.path() / "comm") >> name;
    names[name.rfind("llvmpipe-", 0) == 0 ? "llvmpipe" : name] += 1;
  }
  return names;
}

// Starts the renderer on a long run, waits until its threads are up (each names itself
// once it runs: until the counts are as expected, at most half a minute), and counts them.
std::map<std::string, int> ThreadsOfARun(const std::vector<std::string>& arguments,
                                         const char* lpNumThreads, int writers, int rasteriser,
                                         const fs::path& dir) {
  std::vector<std::string> all = {ZOOMSCAPE_RENDER, "--frames", "100000", "--quiet", "--seed", "1"};
  all.insert(all.end(), arguments.begin(), arguments.end());
  const pid_t pid = fork();
  if (pid == 0) {
    if (lpNumThreads != nullptr) {
      setenv("LP_NUM_THREADS", lpNumThreads, 1);
    } else {
      unsetenv("LP_NUM_THREADS");
    }
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (chdir(dir.c_str()) == 0) execv(argv[0], argv.data());
    _exit(127);
  }
  std::map<std::string, int> names;
  for (int wait = 0; wait < 600; ++wait) {
    names = ThreadNames(pid);
    if ((writers < 0 || names["frame-writer"] == writers) && names["llvmpipe"] == rasteriser) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // A moment more, for threads beyond those expected to show.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  names = ThreadNames(pid);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return names;
}

// --threads sets the writers' workers (the stream's at most three) and the rasteriser's
// threads; without it a LP_NUM_THREADS of the user's stands, and either way the pictures
// are the same, as the synthesis runs on one thread.
TEST_F(RenderZoomTest, ThreadsSetTheWritersAndTheRasteriserButNotThePictures) {
  const std::string png = (dir / "frames").string(), y4m = (dir / "zoom.y4m").string();
  struct Case {
    std::vector<std::string> arguments;
    const char* lpNumThreads;
    int writers, rasteriser;
  } cases[] = {
      {{"--threads", "2", "--frames-dir", png, "--y4m", y4m}, nullptr, 2 + 2, 2},
      {{"--threads", "5", "--frames-dir", png, "--y4m", y4m}, "3", 5 + 3, 5},
      {{"--threads", "1", "--y4m", y4m}, nullptr, 1, 1},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.arguments) shown += a + " ";
    SCOPED_TRACE(shown + "LP_NUM_THREADS=" + (c.lpNumThreads ? c.lpNumThreads : "(unset)"));
    std::map<std::string, int> threads =
        ThreadsOfARun(c.arguments, c.lpNumThreads, c.writers, c.rasteriser, dir);
    EXPECT_EQ(threads["frame-writer"], c.writers);
    EXPECT_EQ(threads["llvmpipe"], c.rasteriser);
  }
  // Without --threads a rasteriser count of the user's stands.
  const std::map<std::string, int> kept =
      ThreadsOfARun({"--y4m", y4m}, "3", -1, 3, dir);
  EXPECT_EQ(kept.count("llvmpipe") ? kept.at("llvmpipe") : 0, 3);

  const std::string common = "--frames 150 --speed 4 --seed 9 --quiet --y4m ";
  Outcome run = Render(dir, common + "'" + (dir / "one.y4m").string() + "' --threads 1");
  ASSERT_EQ(run.status, 0) << run.err;
  run = Render(dir, common + "'" + (dir / "six.y4m").string() + "' --threads 6");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string one = Slurp(dir / "one.y4m");
  EXPECT_GT(one.size(), 150u * 640 * 480);
  EXPECT_EQ(one, Slurp(dir / "six.y4m"));
}

// Frames drawn into the renderer's own framebuffers and read back on threads beside the
// drawing are those read from the window as each is drawn, byte for byte: at the cycle
// starts, when the plane's tile edges fall on pixel centres (speed 4: frames 152 and 190);
// with bands the plane leaves, which keep the frame before; with the screen pace's uploads
// between frames and the linear filter.
TEST_F(RenderZoomTest, FramesReadBesideTheDrawingAreThoseOfTheWindow) {
  const char* cases[] = {
      "--frames 200 --speed 4 --seed 7 --threads 32",
      "--frames 120 --size 512x512 --window 960x540 --speed 4 --seed 5 --autopilot",
      "--frames 150 --size 1152x640 --window 960x540 --pace screen --filter linear --speed 4 "
      "--seed 2 --steer curved --autopilot",
  };
  for (const char* arguments : cases) {
    SCOPED_TRACE(arguments);
    const std::string common = std::string(arguments) + " --quiet --y4m ";
    Outcome run = Render(dir, common + "'" + (dir / "beside.y4m").string() + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    setenv("ZOOMSCAPE_RENDER_READBACK", "window", 1);
    run = Render(dir, common + "'" + (dir / "window.y4m").string() + "'");
    unsetenv("ZOOMSCAPE_RENDER_READBACK");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string beside = Slurp(dir / "beside.y4m");
    EXPECT_GT(beside.size(), 120u * 640 * 480);
    EXPECT_TRUE(beside == Slurp(dir / "window.y4m")) << "the frames differ";
  }
  // The frames above were read beside the drawing, the first run's in two bands: 32 threads
  // have 2 readers, 8 have one, and a run told to read from the window has none.
  const std::string y4m = (dir / "threads.y4m").string();
  EXPECT_EQ(ThreadsOfARun({"--threads", "32", "--y4m", y4m}, nullptr, 3, 32, dir)["frame-reader"], 2);
  EXPECT_EQ(ThreadsOfARun({"--threads", "8", "--y4m", y4m}, nullptr, 3, 8, dir)["frame-reader"], 1);
  setenv("ZOOMSCAPE_RENDER_READBACK", "window", 1);
  EXPECT_EQ(ThreadsOfARun({"--threads", "8", "--y4m", y4m}, nullptr, 3, 8, dir).count("frame-reader"), 0u);
  unsetenv("ZOOMSCAPE_RENDER_READBACK");
}

}  // namespace
