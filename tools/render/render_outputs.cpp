/*
 * Holds the one list of outputs and the lookups over it. FindOutput turns an option into a pointer
 * to its entry, and OutputTargets stores that pointer with the target given. The entry's address
 * then serves as its identity and as its place in the order.
 */
#include "tools/render/render_output.h"

#include <algorithm>
#include <cstdio>

#include "zoom/choices.h"

namespace {

// A real function, so that `bytes` can be called for each kind without a null check.
uint64_t NoMore(int, int, int) { return 0; }

}  // namespace

// The still's files take no memory beyond what StillPictureBytes counts for the picture,
// a PNG's rows included.
const std::vector<OutputKind>& OutputKinds() {
  // Built at the first call and never changed, so pointers to its entries stay valid.
  static const std::vector<OutputKind> kinds = {
      {"--png", "FILE", "the display picture as an 8-bit RGB PNG", OutputMode::Still, false,
       NoMore, MakeStillPng},
      {"--hsv", "FILE", "the final HSV picture, 16-bit little-endian words, row 0 first",
       OutputMode::Still, false, NoMore, MakeStillHsv},
      {"--rgba", "FILE", "the display picture, RGBA 5551 16-bit little-endian words",
       OutputMode::Still, false, NoMore, MakeStillRgba},
      {"--frames-dir", "DIR", "write DIR/frame-00000.png, ...", OutputMode::Frames, false,
       NoMore, MakePngFrames},
      {"--y4m", "FILE", "write a YUV4MPEG2 stream, - for standard output", OutputMode::Frames,
       true, Y4mStreamBytes, MakeY4mStream},
  };
  return kinds;
}

const OutputKind* FindOutput(const std::string& option, OutputMode mode) {
  for (const OutputKind& kind : OutputKinds()) {
    // The mode must match too: --png looked up for Frames gives null.
    if (kind.mode == mode && option == kind.option) return &kind;
  }
  return nullptr;
}

std::string OutputUsage(OutputMode mode) {
  std::string text;
  for (const OutputKind& kind : OutputKinds()) {
    if (kind.mode != mode) continue;
    char line[160];
    const std::string name = std::string(kind.option) + " " + kind.value;
    // Names are padded to 20 columns; a longer one would touch its help text. The buffer leaves
    // 136 characters for the help, and a longer text would lose its newline.
    std::snprintf(line, sizeof line, "  %-20s%s\n", name.c_str(), kind.help);
    text += line;
  }
  return text;
}

std::string OutputChoices(OutputMode mode) {
  std::vector<std::string> options;
  for (const OutputKind& kind : OutputKinds()) {
    if (kind.mode == mode) options.push_back(kind.option);
  }
  return ListWords(options);
}

bool OutputTargets::Set(const OutputKind* kind, const std::string& target) {
  // With empty targets refused, "" from Target can only mean that the option was not given.
  if (target.empty()) return false;
  auto same = std::find_if(chosen.begin(), chosen.end(),
                           [kind](const auto& c) { return c.first == kind; });
  if (same != chosen.end()) {
    // --png a.png --png b.png keeps one entry, for b.png.
    same->second = target;
    return true;
  }
  chosen.emplace_back(kind, target);
  // In the list's order, whatever the order on the command line.
  std::sort(chosen.begin(), chosen.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return true;
}

std::string OutputTargets::Target(const std::string& option) const {
  for (const auto& [kind, target] : chosen) {
    if (option == kind->option) return target;
  }
  return "";
}
