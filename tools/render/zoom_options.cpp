/*
 * Turns the zoom part of the command line into a ZoomModeOptions, judges whether the result can
 * run, reads the cursor path file and composes the help lines. TakeZoomOption handles one option
 * per call and checks its value alone. CheckZoomOptions looks at the options together, so it
 * belongs after the last argument is taken. It ends by weighing the estimate of ZoomModeBytes
 * against the memory the machine reports. Failures come back as a return value with a sentence in
 * *error.
 */
#include "tools/render/zoom_options.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tools/render/frame_sink.h"
#include "zoom/choices.h"

namespace {

// What the machine can give without swapping: MemAvailable, or all of its memory where the
// kernel does not say.
uint64_t AvailableMemory() {
  std::ifstream meminfo("/proc/meminfo");
  std::string line;
  while (std::getline(meminfo, line)) {
    unsigned long long kilobytes = 0;
    // The space in the format matches any run of blanks, and a result of 1 means the number was
    // read; other lines of the file give 0 and are passed over.
    if (std::sscanf(line.c_str(), "MemAvailable: %llu kB", &kilobytes) == 1) {
      // The kernel counts in units of 1024 bytes, so 2048 kB gives 2097152; a count that would
      // wrap saturates instead.
      return kilobytes > UINT64_MAX / 1024 ? UINT64_MAX : kilobytes * 1024;
    }
  }
  // Reached when no line matched, and also when the file could not be opened, since getline then
  // fails at once.
  const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
  // sysconf reports an unknown value as -1. The largest number then lets every estimate through,
  // so an unknown machine refuses nothing.
  if (pages <= 0 || pageSize <= 0) return UINT64_MAX;
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
}

// The width alone decides whether an explicit size was given; the height is then taken as it
// stands.
void PictureSize(const ZoomModeOptions& options, uint64_t* width, uint64_t* height) {
  if (options.pictureWidth != 0) {
    *width = options.pictureWidth;
    *height = options.pictureHeight;
    return;
  }
  int w = 0, h = 0;
  DetailPictureSize(options.detail, &w, &h);
  *width = static_cast<uint64_t>(w);
  *height = static_cast<uint64_t>(h);
}

bool CheckMemory(const ZoomModeOptions& options, std::string* error) {
  // The engine counts pixels in int; a side beyond this never fits in any memory.
  constexpr uint32_t kLargestSide = 1u << 30;
  // Each side is tested by itself, before any estimate. BuildEngine later casts both sides to int,
  // which this bound keeps in range.
  if (options.pictureWidth > kLargestSide || options.pictureHeight > kLargestSide) {
    *error = "a " + std::to_string(options.pictureWidth) + "x" +
             std::to_string(options.pictureHeight) + " picture is too large for the zoom";
    return false;
  }
  const uint64_t needed = ZoomModeBytes(options);
  const uint64_t available = AvailableMemory();
  if (needed <= available) return true;
  uint64_t w = 0, h = 0;
  // Resolved again for the message, so that it names the detail's size when no explicit size was
  // given.
  PictureSize(options, &w, &h);
  *error = "a " + std::to_string(w) + "x" + std::to_string(h) + " picture with " +
           std::to_string(options.windowWidth) + "x" + std::to_string(options.windowHeight) +
           " frames does not fit in memory: it needs " +
           (needed == UINT64_MAX ? "more than " : "") + std::to_string(needed) +
           " bytes, the machine has " + std::to_string(available) + " available";
  return false;
}

}  // namespace

uint64_t ZoomModeBytes(const ZoomModeOptions& options) {
  uint64_t w = 0, h = 0;
  PictureSize(options, &w, &h);
  using Wide = unsigned __int128;
  // Two 32-bit sides can multiply to nearly 2^64, and the factors below would overflow 64 bits, so
  // the sum is kept in 128. For 768x512 this is 393216 pixels, and the next sum comes to 3145728 +
  // 1536 * 512 = 3932160 bytes.
  const Wide pixels = static_cast<Wide>(w) * h;
  // Two HSV pictures and two texture sets of 16-bit texels, the display picture with its
  // rows rounded up to 4 bytes, and the curve: 16 bytes per strip row and per tile.
  Wide bytes = pixels * 2 * 4 + static_cast<Wide>((2 * w + 3) / 4 * 4) * h;
  // The added 1 covers a partly filled tile at the edge and counts one too many for exact
  // multiples: 768x512 gives 16 * (256 + 13 * 9) = 5968 bytes.
  bytes += 16 * (static_cast<Wide>(h) / 2 + static_cast<Wide>(w / 64 + 1) * (h / 64 + 1));
  // The context's colour buffer and whatever depth buffer the driver adds beside it.
  const Wide frame = static_cast<Wide>(options.windowWidth) * options.windowHeight * 4;
  bytes += 2 * frame;
  bytes += FrameSink::Bytes(options.windowWidth, options.windowHeight, options.outputs,
                            options.threads);
  // CheckMemory recognises the saturated value and words its message as "more than".
  return bytes > UINT64_MAX ? UINT64_MAX : static_cast<uint64_t>(bytes);
}

ZoomOption TakeZoomOption(int argc, char** argv, int* i, ZoomModeOptions* options,
                          std::string* error) {
  const std::string name = argv[*i];
  if (name == "--autopilot") {
    options->autopilot = true;
    ++*i;
    return ZoomOption::Taken;
  }
  // A name added here also needs a branch below; without one its value would be accepted and
  // dropped, because ok starts out true.
  static const char* const withValue[] = {"--frames", "--window", "--cursor", "--path",
                                          "--speed", "--steer", "--filter", "--threads",
                                          "--pace"};
  const OutputKind* output = FindOutput(name, OutputMode::Frames);
  bool known = output != nullptr;
  for (const char* option : withValue) known = known || name == option;
  if (!known) return ZoomOption::NotMine;
  // Whatever follows counts as the value, even another option: "--path --speed" names a file
  // "--speed". On this failure *i stays at the option.
  if (*i + 1 >= argc) {
    *error = name + " needs a value";
    return ZoomOption::Bad;
  }
  const char* value = argv[*i + 1];
  *i += 2;
  bool ok = true;
  if (output != nullptr) {
    ok = options->outputs.Set(output, value);
  } else if (name == "--frames") {
    ok = ReadNumber(value, NumberForm::Digits, 1, 100000000, &options->frames);
  } else if (name == "--window") {
    ok = ReadNumberPair(value, 'x', NumberForm::Digits, 16, 8192, &options->windowWidth,
                        &options->windowHeight);
  } else if (name == "--cursor") {
    ok = ReadNumberPair(value, ',', NumberForm::Signed, -100000, 100000, &options->cursorX,
                        &options->cursorY);
    // Set only for a pair that was read, since CheckZoomOptions and SteerCycle rely on it.
    options->cursorGiven = ok;
  } else if (name == "--path") {
    options->pathFile = value;
  } else if (name == "--speed") {
    ok = ReadNumber(value, NumberForm::Digits, 1, 4, &options->speed);
  } else if (name == "--steer") {
    // The word is looked up in the table that also supplies the help text; the field keeps its
    // default when nothing matches.
    const Choice* steer = kSteerTable.Find(&Choice::option, value);
    ok = steer != nullptr;
    if (ok) options->steer = static_cast<SteerMode>(steer->value);
  } else if (name == "--filter") {
    const Choice* filter = kFilterTable.Find(&Choice::option, value);
    ok = filter != nullptr;
    if (ok) options->filter = static_cast<FilterMode>(filter->value);
  } else if (name == "--pace") {
    const Choice* pace = kPaceTable.Find(&Choice::option, value);
    ok = pace != nullptr;
    if (ok) options->pace = static_cast<PaceMode>(pace->value);
  } else if (name == "--threads") {
    ok = ReadNumber(value, NumberForm::Digits, 1, 64, &options->threads);
  }
  if (!ok) {
    *error = "bad value for " + name + ": " + value;
    return ZoomOption::Bad;
  }
  return ZoomOption::Taken;
}

bool CheckZoomOptions(const ZoomModeOptions& options, std::string* error) {
  if (options.frames <= 0) {
    *error = "--frames must be given for the zoom options";
    return false;
  }
  if (options.autopilot && (options.cursorGiven || !options.pathFile.empty())) {
    *error = "--autopilot cannot be used with --cursor or --path";
    return false;
  }
  // SteerCycle prefers the path, so a cursor given beside it would be ignored without a word.
  if (options.cursorGiven && !options.pathFile.empty()) {
    *error = "--cursor and --path cannot be used together";
    return false;
  }
  if (options.outputs.Empty()) {
    *error = "nothing would be written: give " + OutputChoices(OutputMode::Frames) + " (see --help)";
    return false;
  }
  return CheckMemory(options, error);
}

// Pairs are appended, and those before a bad line stay in *path on failure. The final emptiness
// test looks at the whole vector, so it should arrive empty.
bool ReadCursorPath(const std::string& file, std::vector<std::pair<int, int>>* path,
                    std::string* error) {
  std::ifstream in(file);
  if (!in) {
    *error = "cannot read " + file;
    return false;
  }
  std::string line;
  // Blank lines are counted too, so the number in a message matches the line in an editor.
  for (int number = 1; std::getline(in, line); ++number) {
    std::istringstream words(line);
    int x = 0, y = 0;
    std::string rest;
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    // The second read has to fail: "3 4" passes, while "3 4 5" and "3 4.5" leave a rest and are
    // refused. A trailing carriage return counts as blank.
    if (!(words >> x >> y) || (words >> rest)) {
      *error = file + ":" + std::to_string(number) + ": expected \"X Y\"";
      return false;
    }
    path->emplace_back(x, y);
  }
  if (path->empty()) {
    *error = file + " holds no cursor position";
    return false;
  }
  return true;
}

std::string ZoomModeUsage() {
  const std::string paces = kPaceTable.Words(&Choice::option, "|", "|");
  const std::string steers = kSteerTable.Words(&Choice::option, "|", "|");
  const std::string filters = kFilterTable.Words(&Choice::option, "|", "|");
  // The leading std::string makes each + a string concatenation; neighbouring literals are joined
  // before that.
  return std::string("  --frames N          render N frames of the zoom instead of a still picture\n"
         "  --window WxH        client area of the zoom (default 640x480)\n"
         "  --cursor X,Y        cursor in client pixels (default the centre)\n"
         "  --path FILE         one \"X Y\" cursor line per cycle, after the first three\n"
         "  --speed 1..4        zoom speed (default 2)\n"
         "  --pace ") + paces + "  frames per doubling: more for taller pictures, as the\n"
         "                      window's details (default), or about the 768x512\n"
         "                      picture's at any size, as its screen detail\n"
         "  --steer " + steers + "  straight or curved drift toward the cursor\n" +
         "  --filter " + filters + "  sharp or smoothed picture pixels\n" +
         OutputUsage(OutputMode::Frames) +
         "  --autopilot         the autopilot steers toward the picture's detail, from a\n"
         "                      start grown six cycles, after three more (not with\n"
         "                      --cursor or --path)\n"
         "  --threads N         threads of the frame writers and of Mesa's software\n"
         "                      rasteriser (LP_NUM_THREADS), by default as many as the\n"
         "                      processors; the synthesis stays on one thread, as its\n"
         "                      random sequence decides every picture\n";
}
