#include "osd/notice_layout.h"

#include <algorithm>
#include <cstdint>

#include "osd/glyphs.h"

namespace {

// The box's margin round the letters, in font pixels.
constexpr int kPadX = 4;
constexpr int kPadY = 3;

// Code points of UTF-8 text; a byte that starts no valid sequence stands for itself as
// U+FFFD, which the font draws as "?".
std::vector<uint32_t> Decode(const std::string& text) {
  std::vector<uint32_t> points;
  for (size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    size_t extra = 0;
    uint32_t point = byte;
    bool valid = true;
    if (byte >= 0x80) {
      if ((byte & 0xE0u) == 0xC0u) { extra = 1; point = byte & 0x1Fu; }
      else if ((byte & 0xF0u) == 0xE0u) { extra = 2; point = byte & 0x0Fu; }
      else if ((byte & 0xF8u) == 0xF0u) { extra = 3; point = byte & 0x07u; }
      else valid = false;
    }
    valid = valid && i + extra < text.size();
    for (size_t k = 1; valid && k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0u) != 0x80u) valid = false;
      else point = (point << 6) | (next & 0x3Fu);
    }
    if (!valid) {
      points.push_back(0xFFFD);
      ++i;
      continue;
    }
    points.push_back(point);
    i += 1 + extra;
  }
  return points;
}

// Lines of code points, split at line feeds and broken where longer than `most` letters:
// after the line's last "/" or at its last blank (which goes), so that a path or a
// sentence breaks where it reads well, else after `most` letters.
std::vector<std::vector<uint32_t>> Lines(const std::vector<uint32_t>& points, size_t most) {
  std::vector<std::vector<uint32_t>> lines(1);
  for (uint32_t point : points) {
    if (point == '\n') {
      lines.emplace_back();
      continue;
    }
    if (lines.back().size() >= most) {
      std::vector<uint32_t>& full = lines.back();
      size_t cut = full.size();
      for (size_t i = full.size(); i-- > 1;) {
        if (full[i] == '/' || full[i] == ' ') {
          cut = i;
          break;
        }
      }
      std::vector<uint32_t> rest;
      if (cut < full.size()) {
        const size_t from = cut + 1;
        rest.assign(full.begin() + static_cast<std::ptrdiff_t>(from), full.end());
        full.resize(full[cut] == ' ' ? cut : cut + 1);
      }
      lines.push_back(std::move(rest));
    }
    lines.back().push_back(point);
  }
  return lines;
}

size_t Longest(const std::vector<std::vector<uint32_t>>& lines) {
  size_t longest = 0;
  for (const auto& line : lines) longest = std::max(longest, line.size());
  return longest;
}

// The box's width in font pixels for lines of `letters` letters.
int BoxUnits(size_t letters) {
  const int text = letters == 0 ? 0 : static_cast<int>(letters) * kGlyphAdvance - 1;
  return text + 2 * kPadX;
}

void AddLetter(const GlyphBits& bits, int left, int top, int unit, std::vector<NoticeRect>* out) {
  for (int row = 0; row < kGlyphRows; ++row) {
    int column = 0;
    while (column < kGlyphWidth) {
      const auto lit = [&](int c) { return (bits[row] >> (kGlyphWidth - 1 - c)) & 1u; };
      if (!lit(column)) {
        ++column;
        continue;
      }
      const int start = column;
      while (column < kGlyphWidth && lit(column)) ++column;
      out->push_back(NoticeRect{left + start * unit, top + row * unit, (column - start) * unit, unit});
    }
  }
}

}  // namespace

int NoticeUnitFor(int windowHeight) { return std::max(1, windowHeight / 200); }

NoticeLayout LayoutNotice(const std::string& text, int windowWidth, int windowHeight) {
  NoticeLayout layout;
  if (text.empty() || windowWidth <= 0 || windowHeight <= 0) return layout;
  const std::vector<uint32_t> points = Decode(text);
  // The letters keep the size the height gives them; lines too long for the width break.
  int unit = NoticeUnitFor(windowHeight);
  const int room = std::max(kGlyphAdvance, windowWidth / unit - 2 * kPadX);
  const auto lines = Lines(points, static_cast<size_t>(std::max(1, (room + 1) / kGlyphAdvance)));
  const size_t longest = Longest(lines);
  while (unit > 1 && BoxUnits(longest) * unit > windowWidth) --unit;
  layout.unit = unit;
  const int rows = static_cast<int>(lines.size()) * kLineAdvance - (kLineAdvance - kGlyphRows) + 2 * kPadY;
  layout.box.width = std::min(windowWidth, BoxUnits(longest) * unit);
  layout.box.height = rows * unit;
  layout.box.x = (windowWidth - layout.box.width) / 2;
  // Above the bottom edge by a sixteenth of the height, where it hides little of the zoom.
  layout.box.y = std::max(0, windowHeight - windowHeight / 16 - layout.box.height);
  for (size_t l = 0; l < lines.size(); ++l) {
    const int lineWidth = BoxUnits(lines[l].size()) * unit;
    const int left = layout.box.x + (layout.box.width - lineWidth) / 2 + kPadX * unit;
    const int top = layout.box.y + (kPadY + static_cast<int>(l) * kLineAdvance) * unit;
    for (size_t i = 0; i < lines[l].size(); ++i) {
      AddLetter(GlyphFor(lines[l][i]), left + static_cast<int>(i) * kGlyphAdvance * unit, top, unit,
                &layout.pixels);
    }
  }
  return layout;
}
