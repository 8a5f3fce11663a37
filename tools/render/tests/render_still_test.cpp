// zoomscape-render's still mode, run as a program: its files against the synthesis driven
// directly, their stability under --strip, its refusals and its unwritable outputs.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "image/pix16.h"
#include "image/tests/golden/golden_pictures.h"

#ifndef ZOOMSCAPE_RENDER
#error "ZOOMSCAPE_RENDER names the renderer under test"
#endif
#ifndef ZOOMSCAPE_GOLDEN
#error "ZOOMSCAPE_GOLDEN names the file of golden values"
#endif

namespace {

namespace fs = std::filesystem;

// A status of -1 means no exit code was obtained, so it matches none of the 0, 1 or 2 that the
// tests expect.
struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// Binary mode keeps every byte as written. A file that cannot be opened reads as an empty string,
// which makes two absent files compare equal; the tests therefore check the exit status before
// they compare files.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Counts line ends, not pieces of text: an unfinished last line adds nothing, and a progress line
// rewritten with carriage returns counts once, when its final newline comes.
int Lines(const std::string& text) {
  int n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

// Each test gets a new, empty folder of its own, which lets the tests compare its whole contents
// with an exact set of names.
class RenderStillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/zoomscape-render-still-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs the program through the shell with the test's folder as working directory, so relative
  // output names land there. The arguments are pasted in unquoted for the shell to split; a caller
  // that passes a full path puts its own quotes round it.
  Outcome Render(const std::string& arguments) {
    const fs::path out = dir / "stdout.txt", err = dir / "stderr.txt";
    const std::string command = std::string("cd '") + dir.string() + "' && '" + ZOOMSCAPE_RENDER +
                                "' " + arguments + " >'" + out.string() + "' 2>'" +
                                err.string() + "'";
    Outcome run;
    const int status = std::system(command.c_str());
    // std::system returns a wait status and not the exit code: on Linux an exit with 2 arrives as
    // 512, and WEXITSTATUS takes the 2 out again.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = Slurp(out);
    run.err = Slurp(err);
    // The captured streams lie in the same folder as the renderer's outputs. They are read and
    // removed before returning, or Entries would list them beside the files under test.
    fs::remove(out);
    fs::remove(err);
    return run;
  }

  // Names in the folder, to see that nothing (not even a temporary file) is left behind.
  std::set<std::string> Entries() const {
    std::set<std::string> names;
    // The set sorts the names, so the order in which the directory yields them does not matter to
    // a comparison.
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
  }

  fs::path dir;
};

struct Decoded {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

// Decodes to 8-bit RGB, top row first and without padding between rows. The format must be set
// between the two libpng calls: PNG_IMAGE_SIZE depends on it, and the second call converts to it.
// On false the picture may be partly filled in, so callers assert the result.
bool ReadPng(const fs::path& file, Decoded* picture) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  picture->width = image.width;
  picture->height = image.height;
  picture->rgb.resize(PNG_IMAGE_SIZE(image));
  return png_image_finish_read(&image, nullptr, picture->rgb.data(), 0, nullptr) != 0;
}

// Joins byte pairs with the low byte first, whatever the host's own order: 0x34, 0x92 gives
// 0x9234. Going through uint8_t matters where char is signed, since 0x92 would otherwise extend
// its sign over the upper bits. An odd last byte is dropped, so callers check sizes too.
std::vector<uint16_t> Words(const std::string& bytes) {
  std::vector<uint16_t> words(bytes.size() / 2);
  for (size_t i = 0; i < words.size(); ++i) {
    words[i] = static_cast<uint16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                     static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
  }
  return words;
}

// The zoom engine's own sequence on a picture, for comparison with the files.
std::unique_ptr<Pix16> Synthesise(uint32_t w, uint32_t h, uint32_t seed, uint32_t cycles,
                                  int32_t fx, int32_t fy) {
  auto pix = std::make_unique<Pix16>();
  EXPECT_EQ(pix->SetSize(w, h), 1);
  pix->seed = seed;
  pix->Fill(Pix16::FILL_CENTRE);
  pix->SetCyclePeriods(3, 5, 7);
  pix->ConvertAll();
  for (uint32_t c = 0; c < cycles; ++c) {
    pix->SetFocus(fx, fy);
    // The first ten cycles, 0 to 9, run without a level step. A run of 14 cycles thus takes four
    // steps, at cycles 10 to 13, while a run of ten or fewer does not reach this call.
    if (c >= 10) pix->StepCycle();
    pix->Swap();
    // Both ends of the range are included: for a height of 64 it is 0 to 31, expanded in one call
    // where the renderer goes strip by strip.
    pix->Expand(0, h / 2 - 1);
  }
  // One conversion of the finished picture stands in for the renderer's ConvertRows after each
  // strip, so agreement with the files also shows that no strip's rows were left unconverted.
  pix->ConvertAll();
  return pix;
}

TEST_F(RenderStillTest, FilesHoldTheSynthesisedPictureWhateverTheStrip) {
  const std::string common = "--size 96x64 --seed 4242 --cycles 14 --focus 30,9";
  std::string png, hsv, rgba;
  // 1 is the smallest strip, 3 divides neither 64 nor 32 and so leaves a shorter last strip, and
  // 1000 is more than the whole picture.
  for (const char* strip : {"1", "2", "3", "8", "1000"}) {
    const Outcome run =
        Render(common + " --strip " + strip + " --png p.png --hsv p.hsv --rgba p.rgba --quiet");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "") << "--quiet: no progress line";
    EXPECT_EQ(Lines(run.out), 1) << run.out << " (the seed is given, so not printed)";
    // The first run, with strip 1, supplies the reference bytes and skips the comparisons; the
    // other four are held to it.
    if (png.empty()) {
      png = Slurp(dir / "p.png");
      hsv = Slurp(dir / "p.hsv");
      rgba = Slurp(dir / "p.rgba");
      continue;
    }
    // Comparing inside EXPECT_TRUE keeps a failure from printing two whole binary files, as
    // EXPECT_EQ would.
    EXPECT_TRUE(Slurp(dir / "p.png") == png) << "--strip " << strip;
    EXPECT_TRUE(Slurp(dir / "p.hsv") == hsv) << "--strip " << strip;
    EXPECT_TRUE(Slurp(dir / "p.rgba") == rgba) << "--strip " << strip;
  }
  EXPECT_EQ(Entries(), (std::set<std::string>{"p.png", "p.hsv", "p.rgba"}));
  EXPECT_EQ(fs::status(dir / "p.png").permissions() & fs::perms::others_read, fs::perms::others_read)
      << "an ordinary file, not the temporary file's private mode";

  const auto expected = Synthesise(96, 64, 4242, 14, 30, 9);
  ASSERT_EQ(hsv.size(), 96u * 64 * 2);
  // After the last Swap and Expand the newest picture is in next: 96 * 64 = 6144 words, the 12288
  // bytes just checked.
  EXPECT_TRUE(Words(hsv) == std::vector<uint16_t>(expected->next, expected->next + 96 * 64));
  const std::vector<uint16_t> display = Words(rgba);
  ASSERT_EQ(display.size(), 96u * 64);
  const auto* shown = reinterpret_cast<const uint16_t*>(expected->Display().pixels);
  EXPECT_TRUE(display == std::vector<uint16_t>(shown, shown + 96 * 64));

  // The PNG is the display picture upside down (row 0 is drawn at the bottom), each 5-bit
  // channel widened to 8 bits.
  Decoded picture;
  ASSERT_TRUE(ReadPng(dir / "p.png", &picture));
  ASSERT_EQ(picture.width, 96u);
  ASSERT_EQ(picture.height, 64u);
  // Repeats the top three bits below the five, so the ends of the range stay exact: 0 gives 0, 16
  // gives 128 + 4 = 132, and 31 gives 248 + 7 = 255. A plain shift would stop at 248.
  auto widen = [](uint32_t v) { return static_cast<uint8_t>(v << 3 | v >> 2); };
  for (uint32_t y = 0; y < 64; ++y) {
    for (uint32_t x = 0; x < 96; ++x) {
      // PNG row 0 is compared with display row 63, and PNG row 63 with display row 0.
      const uint16_t p = display[(63 - y) * 96 + x];
      const uint8_t* got = &picture.rgb[(y * 96 + x) * 3];
      // Red is in bits 11 to 15, green in 6 to 10 and blue in 1 to 5; bit 0 plays no part in the
      // PNG. The shift binds tighter than the mask, so 0xF800 gives red 31 and the other two 0.
      ASSERT_EQ(got[0], widen(p >> 11 & 31)) << x << "," << y;
      ASSERT_EQ(got[1], widen(p >> 6 & 31)) << x << "," << y;
      ASSERT_EQ(got[2], widen(p >> 1 & 31)) << x << "," << y;
    }
  }
}

// The files against the golden values, which a model of the synthesis of its own made: the
// comparison above, with the library the tool is built from, cannot see a fault they share.
TEST_F(RenderStillTest, FilesMatchTheGoldenPictures) {
  const GoldenValues golden = ReadGoldenValues(ZOOMSCAPE_GOLDEN);
  // Without this, an empty or unreadable list would let the loop below run zero times and the test
  // pass.
  ASSERT_FALSE(golden.pictures.empty()) << ZOOMSCAPE_GOLDEN;
  for (const GoldenPicture& c : golden.pictures) {
    SCOPED_TRACE(c.Describe());
    const std::string arguments = "--size " + std::to_string(c.width) + "x" + std::to_string(c.height) +
                                  " --seed " + std::to_string(c.seed) + " --cycles " + std::to_string(c.cycles) +
                                  " --focus " + std::to_string(c.focusX) + "," + std::to_string(c.focusY) +
                                  " --strip " + std::to_string(c.strip) + " --hsv p.hsv --rgba p.rgba";
    const Outcome run = Render(arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<uint16_t> hsv = Words(Slurp(dir / "p.hsv"));
    const std::vector<uint16_t> rgba = Words(Slurp(dir / "p.rgba"));
    // Sizes come before hashes so that a short file is reported as such. Widening to size_t first
    // keeps the product from being computed in 32 bits.
    ASSERT_EQ(hsv.size(), size_t{c.width} * c.height);
    ASSERT_EQ(rgba.size(), size_t{c.width} * c.height);
    EXPECT_EQ(HashWords(hsv.data(), hsv.size()), c.hsvHash);
    EXPECT_EQ(HashWords(rgba.data(), rgba.size()), c.displayHash);
  }
}

TEST_F(RenderStillTest, HighDetailPictureHasStructureAndRepeatsExactly) {
  const std::string common = "--detail high --seed 7 --cycles 30 --png ";
  const Outcome first = Render(common + "a.png");
  ASSERT_EQ(first.status, 0) << first.err;
  // The second run differs in its strip as well as its name, so equality covers both repetition
  // and strip independence at the larger size.
  const Outcome second = Render(common + "b.png --strip 8");
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_TRUE(Slurp(dir / "a.png") == Slurp(dir / "b.png"));
  Decoded picture;
  ASSERT_TRUE(ReadPng(dir / "a.png", &picture));
  EXPECT_EQ(picture.width, 1280u);
  EXPECT_EQ(picture.height, 1024u);
  std::set<uint32_t> colours;
  for (size_t i = 0; i < picture.rgb.size(); i += 3) {
    colours.insert(picture.rgb[i] << 16 | picture.rgb[i + 1] << 8 | picture.rgb[i + 2]);
  }
  EXPECT_GT(colours.size(), 200u) << "structure, not one colour";
}

TEST_F(RenderStillTest, FocusIsClampedAsThePictureClampsItAndDefaultsToTheCentre) {
  // 96 x 64: the window's corner goes from (1, 1) to (47, 31); the centre is (24, 16).
  const struct {
    const char* given;
    const char* same;
  } cases[] = {{"--focus -5,100000", "--focus 1,31"}, {"--focus 99999,0", "--focus 47,1"},
               {"", "--focus 24,16"}};
  for (const auto& c : cases) {
    const std::string common = "--size 96x64 --seed 5 --cycles 3 --hsv ";
    // The shared arguments end in "--hsv ", so the file name joins on directly and the focus under
    // test follows it.
    ASSERT_EQ(Render(common + "a.hsv " + c.given).status, 0) << c.given;
    ASSERT_EQ(Render(common + "b.hsv " + c.same).status, 0) << c.same;
    EXPECT_TRUE(Slurp(dir / "a.hsv") == Slurp(dir / "b.hsv")) << c.given << " vs " << c.same;
  }
  ASSERT_EQ(Render("--size 96x64 --seed 5 --cycles 3 --hsv c.hsv --focus 2,2").status, 0);
  // Here a.hsv is still from the last case, the default focus of 24,16. The equalities above would
  // also hold if the option were ignored; this difference rules that out.
  EXPECT_FALSE(Slurp(dir / "a.hsv") == Slurp(dir / "c.hsv")) << "the focus matters";
}

TEST_F(RenderStillTest, DefaultsSeedFromTheClockAndSayWhichSeed) {
  const Outcome run = Render("--cycles 2 --rgba d.rgba");
  ASSERT_EQ(run.status, 0) << run.err;
  unsigned seed = 0;
  ASSERT_EQ(std::sscanf(run.out.c_str(), "zoomscape-render: seed %u\n", &seed), 1) << run.out;
  // A seed from the clock counts seconds since 1970, so this floor tells it from a zero or a small
  // fixed default.
  EXPECT_GT(seed, 1700000000u);
  EXPECT_EQ(Slurp(dir / "d.rgba").size(), 768u * 512 * 2) << "low detail by default";
  // Given that seed back, the same picture.
  const Outcome again = Render("--cycles 2 --rgba e.rgba --seed " + std::to_string(seed));
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_TRUE(Slurp(dir / "d.rgba") == Slurp(dir / "e.rgba"));

  const Outcome help = Render("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--strip N"), std::string::npos) << help.out;
  EXPECT_EQ(help.err, "");
}

TEST_F(RenderStillTest, BadArgumentsGiveOneLineAndStatusTwo) {
  // 101x64 and 64x7 are odd in one direction. 4294967296 is 2^32, one more than 32 bits hold,
  // while 4294967294 still fits and is even, so that size is refused for memory and not for its
  // form.
  struct Case {
    const char* arguments;
    const char* says;
  } cases[] = {
      {"--bogus", "--bogus"},
      {"--size 101x64", "--size"},
      {"--size 64x7", "--size"},
      {"--size 2x2", "--size"},
      {"--size 64", "--size"},
      {"--size 64x-8", "--size"},
      {"--size 4294967296x4", "--size"},
      {"--detail ultra", "--detail"},
      {"--seed twelve", "--seed"},
      {"--seed -1", "--seed"},
      {"--seed 4294967296", "--seed"},
      {"--cycles 3x", "--cycles"},
      {"--cycles", "--cycles"},
      {"--strip 0", "--strip"},
      {"--focus 10", "--focus"},
      {"--focus 1,b", "--focus"},
      {"--png", "--png"},
      // Three pictures of 4 billion pixels squared cannot be held by any machine here.
      {"--size 4294967294x4294967294", "memory"},
      {"--size 2000000x2000000", "memory"},
  };
  for (const Case& c : cases) {
    // A valid output is added so that the refusal comes from the argument under test and not from
    // having nothing to write. It also gives the no-file check after the loop a name that could
    // have appeared.
    const Outcome run = Render(std::string(c.arguments) + " --hsv never.hsv");
    EXPECT_EQ(run.status, 2) << c.arguments;
    EXPECT_EQ(Lines(run.err), 1) << c.arguments << ": " << run.err;
    EXPECT_EQ(run.err.rfind("zoomscape-render: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << c.arguments << ": " << run.err;
    EXPECT_EQ(run.out, "") << c.arguments;
  }
  EXPECT_TRUE(Entries().empty()) << "nothing written";
}

TEST_F(RenderStillTest, UnwritableOutputGivesStatusOneAndLeavesNothingUnderTheName) {
  // A folder stands where a file is wanted, and below a plain file where a folder is wanted.
  // Unlike permission bits, these obstacles stop root too, so the test gives the same result for
  // any user.
  fs::create_directory(dir / "taken");
  {
    std::ofstream plain(dir / "plain");
    plain << "x";
  }
  struct Case {
    const char* option;
    std::string path;
  } cases[] = {
      {"--png", (dir / "missing" / "out.png").string()},
      {"--hsv", (dir / "plain" / "out.hsv").string()},
      {"--png", (dir / "taken").string()},
      {"--rgba", (dir / "taken").string()},
      {"--rgba", (dir / "taken").string() + "/"},
  };
  for (const Case& c : cases) {
    const Outcome run = Render(std::string("--quiet --size 16x16 --seed 1 --cycles 1 ") + c.option +
                               " '" + c.path + "'");
    EXPECT_EQ(run.status, 1) << c.option << " " << c.path;
    EXPECT_EQ(Lines(run.err), 1) << run.err;
    EXPECT_NE(run.err.find("cannot write"), std::string::npos) << run.err;
    // The exact set shows both that no output appeared and that no temporary file stayed beside
    // the target.
    EXPECT_EQ(Entries(), (std::set<std::string>{"taken", "plain"})) << c.path;
    EXPECT_TRUE(fs::is_empty(dir / "taken")) << "no temporary file left in " << c.path;
  }
}

// Devices named as outputs are written to, never replaced: a full one fails with the
// system's reason, an empty sink takes everything. Root makes its own device nodes in the
// test's folder, so that a renderer that replaced them would not touch the system's.
TEST_F(RenderStillTest, DevicesAreWrittenToAndAFullOneFails) {
  const bool root = geteuid() == 0;
  const fs::path full = root ? dir / "full" : fs::path("/dev/full");
  const fs::path null = root ? dir / "null" : fs::path("/dev/null");
  if (root) {
    // Major 1 with minor 7 is the full device on Linux and minor 3 the null device, so these nodes
    // behave just as the system's own do.
    ASSERT_EQ(mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0) << std::strerror(errno);
    ASSERT_EQ(mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0) << std::strerror(errno);
  }
  struct Case {
    const char* option;
    const fs::path* device;
    int status;
  } cases[] = {
      {"--png", &full, 1}, {"--hsv", &full, 1}, {"--rgba", &full, 1},
      {"--png", &null, 0}, {"--hsv", &null, 0}, {"--rgba", &null, 0},
  };
  for (const Case& c : cases) {
    const std::string path = c.device->string();
    // Low detail: the PNG is larger than a stream's buffer, so writes fail before the end.
    const Outcome run =
        Render(std::string("--quiet --seed 1 --cycles 12 ") + c.option + " '" + path + "'");
    EXPECT_EQ(run.status, c.status) << c.option << " " << path << ": " << run.err;
    if (c.status == 1) {
      // The whole text is compared: the reason must be the one for ENOSPC, not a later or more
      // general error.
      EXPECT_EQ(run.err, "zoomscape-render: cannot write " + path + ": No space left on device\n");
      EXPECT_EQ(run.out.find("wrote"), std::string::npos) << run.out;
    } else {
      EXPECT_EQ(run.err, "");
      EXPECT_NE(run.out.find(", wrote " + path + "\n"), std::string::npos) << run.out;
    }
    // Writing a temporary file and renaming it over the path would leave an ordinary file here,
    // which this check would catch.
    EXPECT_TRUE(fs::is_character_file(*c.device)) << path << " is no longer a device";
  }
  // Just for root do the device nodes lie in the test's folder; for other users the paths are
  // under /dev.
  if (root) {
    EXPECT_EQ(Entries(), (std::set<std::string>{"full", "null"})) << "no temporary file left";
  }
}

TEST_F(RenderStillTest, NoOutputAskedIsRefusedBeforeAnyWork) {
  for (const char* arguments : {"", "--seed 3", "--quiet --cycles 2", "--detail high --strip 4"}) {
    const Outcome run = Render(arguments);
    EXPECT_EQ(run.status, 2) << arguments;
    EXPECT_EQ(run.err,
              "zoomscape-render: nothing would be written: give --png, --hsv or --rgba (see --help)\n")
        << arguments;
    EXPECT_EQ(run.out, "") << arguments << ": no seed line, nothing rendered";
  }
  EXPECT_TRUE(Entries().empty());
}

// The zoom mode's progress line, for cycles: rewritten in place on standard error from the
// start, and ended with a line end once every cycle is done.
TEST_F(RenderStillTest, StillsShowTheProgressLineUnlessQuiet) {
  const Outcome run = Render("--size 96x64 --seed 2 --cycles 14 --hsv p.hsv");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string first = "\rzoomscape-render: 0/14 cycles,   0%, ";
  EXPECT_EQ(run.err.compare(0, first.size(), first), 0) << run.err;
  // Every rewrite starts with a carriage return, so the last one marks where the final state of
  // the line begins.
  const size_t last = run.err.rfind('\r');
  ASSERT_NE(last, std::string::npos);
  unsigned done = 0, total = 0, percent = 0;
  double rate = -1;
  char end = 0;
  // %u skips the blanks that pad the percentage, while %c skips nothing and so picks up the very
  // character after the rate, which must be the newline. Five conversions mean that the whole line
  // matched.
  EXPECT_EQ(std::sscanf(run.err.c_str() + last, "\rzoomscape-render: %u/%u cycles, %u%%, %lf cycles/s%c",
                        &done, &total, &percent, &rate, &end),
            5)
      << run.err;
  EXPECT_EQ(done, 14u);
  EXPECT_EQ(total, 14u);
  EXPECT_EQ(percent, 100u);
  EXPECT_GT(rate, 0.0);
  EXPECT_EQ(end, '\n');
  EXPECT_EQ(Lines(run.err), 1) << "one line, rewritten in place";
  EXPECT_EQ(Lines(run.out), 1) << "the summary stays on standard output";

  const Outcome quiet = Render("--size 96x64 --seed 2 --cycles 14 --hsv q.hsv --quiet");
  ASSERT_EQ(quiet.status, 0) << quiet.err;
  EXPECT_EQ(quiet.err, "");
  // Silencing the progress line must leave the picture itself unchanged.
  EXPECT_TRUE(Slurp(dir / "p.hsv") == Slurp(dir / "q.hsv"));
}

}  // namespace
