/*
 * Reads the command line from left to right into one RenderArguments and settles the mode only at
 * the end. A replay is looked for first and takes the whole line; otherwise each option goes to
 * TakeStill or, failing that, to TakeZoomOption. Since a later option can still turn the run into
 * a zoom, shared values are stored for both modes and conflicts are reported after the loop. The
 * last checks belong to the chosen mode: the zoom's own, or an output and enough memory for a
 * still.
 */
#include "tools/render/render_options.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "zoom/choices.h"

namespace {

// All the physical memory, not what is free now. If the system does not tell, the largest number
// is returned, so that CheckMemory refuses nothing.
uint64_t MachineMemory() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return std::numeric_limits<uint64_t>::max();
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
}

// Checks of one still option and its value; false with *error.
bool TakeStill(const std::string& name, const char* value, RenderArguments* a,
               std::string* error) {
  StillOptions& s = a->still;
  bool ok = true;
  if (const OutputKind* output = FindOutput(name, OutputMode::Still)) {
    ok = s.outputs.Set(output, value);
  } else if (name == "--detail") {
    // The table gives both the still's size and the level for the zoom, as the mode is not known
    // yet.
    const Choice* level = kDetailTable.Find(&Choice::option, value);
    ok = level != nullptr;
    if (ok) {
      s.width = static_cast<uint32_t>(level->width);
      s.height = static_cast<uint32_t>(level->height);
      a->zoom.detail = level->value;
    }
    // A --detail after a --size overrides it; the zoom sees that only through this flag.
    a->sizeGiven = false;
  } else if (name == "--size") {
    ok = ReadNumberPair(value, 'x', NumberForm::Digits, 0, UINT32_MAX, &s.width, &s.height);
    // The pair is read with a lower bound of 0, so 2x2 or 767x512 gets this fuller message instead
    // of the general one below.
    if (ok && (s.width < 4 || s.height < 4 || s.width % 2 != 0 || s.height % 2 != 0)) {
      *error = std::string("bad value for --size: ") + value +
               " (width and height must be even and at least 4)";
      return false;
    }
    a->sizeGiven = true;
  } else if (name == "--seed") {
    ok = ReadNumber(value, NumberForm::Digits, 0, UINT32_MAX, &s.seed);
    s.seedGiven = ok;
    a->zoom.seed = s.seed;
    a->zoom.seedGiven = ok;
  } else if (name == "--cycles") {
    ok = ReadNumber(value, NumberForm::Digits, 0, UINT32_MAX, &s.cycles);
  } else if (name == "--focus") {
    ok = ReadNumberPair(value, ',', NumberForm::Signed, INT32_MIN, INT32_MAX, &s.focusX, &s.focusY);
    s.focusGiven = ok;
  } else if (name == "--strip") {
    // At least 1, unlike the other counts, which may be 0.
    ok = ReadNumber(value, NumberForm::Digits, 1, UINT32_MAX, &s.strip);
  }
  if (!ok) *error = "bad value for " + name + ": " + value;
  return ok;
}

// The detail levels' pictures: "768x512, 1024x768 or 1280x1024".
std::string DetailSizes() {
  std::vector<std::string> sizes;
  for (const Choice& level : kDetailTable) {
    sizes.push_back(std::to_string(level.width) + "x" + std::to_string(level.height));
  }
  return ListWords(sizes);
}

// Each name listed here needs its branch in TakeStill: without one, `ok` stays true there and the
// value is dropped without a word. Outputs of the frames mode are not found here, so they go on to
// TakeZoomOption.
bool IsStillOption(const std::string& name) {
  static const char* const names[] = {"--detail", "--size",  "--seed",
                                      "--cycles", "--focus", "--strip"};
  for (const char* n : names) {
    if (name == n) return true;
  }
  return FindOutput(name, OutputMode::Still) != nullptr;
}

// Options that only a still picture uses; --seed, --detail and --size serve the zoom too.
bool IsStillOnly(const std::string& name) {
  return name != "--seed" && name != "--detail" && name != "--size";
}

// A need equal to the machine's whole memory still passes. A saturated need is only a lower bound,
// hence the "more than" in the message.
bool CheckMemory(const StillOptions& s, std::string* error) {
  const uint64_t needed = StillPictureBytes(s.width, s.height);
  const uint64_t memory = MachineMemory();
  if (needed <= memory) return true;
  *error = "a " + std::to_string(s.width) + "x" + std::to_string(s.height) +
           " picture does not fit in memory: it needs " +
           (needed == std::numeric_limits<uint64_t>::max() ? "more than " : "") +
           std::to_string(needed) + " bytes, the machine has " + std::to_string(memory);
  return false;
}

}  // namespace

uint64_t StillPictureBytes(uint32_t width, uint32_t height) {
  // Two HSV pictures, the display picture (pitch rounded up to 4) and 3-byte PNG pixels:
  // at most 2 + 2 + 2 + 2 + 3 bytes a pixel plus a row's padding, kept below 2^64.
  const unsigned __int128 pixels = static_cast<unsigned __int128>(width) * height;
  // For 768x512 that is 393216 * 11 + 512 * 4 = 4327424 bytes. The product needs 128 bits: with
  // both sides near 2^32 the pixels alone come close to 2^64, and 11 times that is past it.
  const unsigned __int128 bytes = pixels * 11 + static_cast<unsigned __int128>(height) * 4;
  const unsigned __int128 limit = std::numeric_limits<uint64_t>::max();
  return bytes > limit ? std::numeric_limits<uint64_t>::max() : static_cast<uint64_t>(bytes);
}

// Only Run leaves *a complete; the other outcomes return at once with whatever was read up to
// then.
ParseOutcome ParseRenderArguments(int argc, char** argv, RenderArguments* a, std::string* error) {
  // A flight decides what most options would set, so a replay reads its own few.
  if (AsksForReplay(argc, argv)) {
    // Help and version are searched for in the whole line before the replay options are parsed, so
    // they win over a bad option in front of them. In the loop for the other modes the first
    // problem met wins.
    for (int i = 1; i < argc; ++i) {
      if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return ParseOutcome::Help;
      if (std::strcmp(argv[i], "--version") == 0) return ParseOutcome::Version;
    }
    a->replayMode = true;
    return ParseReplayArguments(argc, argv, &a->replay, error) ? ParseOutcome::Run : ParseOutcome::Bad;
  }
  // No step in the loop header: each branch moves i past what it used, one argument for a flag and
  // two for an option with a value.
  for (int i = 1; i < argc;) {
    const std::string name = argv[i];
    if (name == "--help" || name == "-h") return ParseOutcome::Help;
    if (name == "--version") return ParseOutcome::Version;
    if (name == "--quiet") {  // either mode
      a->still.quiet = true;
      a->zoom.quiet = true;
      ++i;
      continue;
    }
    // Only two leading dashes mark a missing value, so --focus -8,-8 is read as a pair of negative
    // numbers.
    if (IsStillOption(name)) {
      // A value that looks like the next option means this one's value was left out.
      if (i + 1 >= argc || std::strncmp(argv[i + 1], "--", 2) == 0) {
        *error = name + " needs a value";
        return ParseOutcome::Bad;
      }
      if (!TakeStill(name, argv[i + 1], a, error)) return ParseOutcome::Bad;
      // Remembered rather than refused, since the option that makes this a zoom may come later.
      // The first one is kept for the message.
      if (IsStillOnly(name) && a->firstStillOnly.empty()) a->firstStillOnly = name;
      i += 2;
      continue;
    }
    // For Taken, TakeZoomOption must have moved i itself, or the loop would read the same option
    // again.
    switch (TakeZoomOption(argc, argv, &i, &a->zoom, error)) {
      case ZoomOption::Taken:
        a->zoomMode = true;
        continue;
      case ZoomOption::Bad:
        return ParseOutcome::Bad;
      case ZoomOption::NotMine:
        *error = "unknown option " + name + " (see --help)";
        return ParseOutcome::Bad;
    }
  }
  if (a->zoomMode) {
    // The last of --detail and --size decides the picture, as for a still.
    a->zoom.pictureWidth = a->sizeGiven ? a->still.width : 0;
    a->zoom.pictureHeight = a->sizeGiven ? a->still.height : 0;
    // Comes after the picture size is filled in, where 0 means that no --size is in force. Its
    // errors are reported before a stray still option.
    if (!CheckZoomOptions(a->zoom, error)) return ParseOutcome::Bad;
    if (!a->firstStillOnly.empty()) {
      *error = a->firstStillOnly + " is for a still picture and cannot be used with --frames";
      return ParseOutcome::Bad;
    }
    return ParseOutcome::Run;
  }
  if (a->still.outputs.Empty()) {
    *error = "nothing would be written: give " + OutputChoices(OutputMode::Still) + " (see --help)";
    return ParseOutcome::Bad;
  }
  // Only a still gets this check here, and only once its final size is known: a large --size
  // followed by --detail low is judged by the small picture.
  if (!CheckMemory(a->still, error)) return ParseOutcome::Bad;
  return ParseOutcome::Run;
}

std::string RenderUsage() {
  // Names and sizes come from the detail table, so a new level shows up in the help without a
  // change here.
  const std::string details = kDetailTable.Words(&Choice::option, "|", "|");
  std::string text =
      std::string("usage: zoomscape-render [options]\n"
      "Runs the picture synthesis the way the zoom drives it, without a display, and writes\n"
      "the final picture.\n"
      "  --detail ") + details + "  " + DetailSizes() + " (default low)\n" +
      "  --size WxH          any even width and height of at least 4, for a still or the\n"
      "                      zoom (whose picture must fit in the memory available)\n"
      "  --seed N            seed of the start picture (default the current time, printed)\n"
      "  --cycles N          picture cycles after the start picture (default 20)\n"
      "  --focus X,Y         corner of the source window in picture pixels, clamped\n"
      "                      (default width/4,height/4: the centre)\n"
      "  --strip N           window rows expanded per step (default 2; the picture is the same)\n" +
      OutputUsage(OutputMode::Still) +
      "  --quiet             no progress line\n"
      "  --help              this text\n"
      "  --version           show the version and end\n";
  // A mode that returns no text gets no heading either.
  const std::string zoom = ZoomModeUsage();
  if (!zoom.empty()) text += "Zoom mode (the frames as the window would show them):\n" + zoom;
  const std::string replay = ReplayUsage();
  if (!replay.empty()) text += "Replay mode (a flight recorded in the window, drawn again):\n" + replay;
  text += "Exit status: 0 done, 1 an output could not be written or a replayed picture differs\n"
          "from the recording, 2 bad arguments, no output, a flight that cannot be read, or a\n"
          "picture that does not fit in memory or cannot be tiled.\n";
  return text;
}
