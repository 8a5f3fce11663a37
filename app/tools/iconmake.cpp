// Makes the program's icon: it cuts two squares out of the middle of a source picture
// (icon_source.h), shrinks them to 32 x 32 and 48 x 48, reduces them to 16 and 256
// colours and writes them out as the C++ data file app/icon_data.cpp. Run once; the
// result is committed.
//
//   zoomscape-iconmake app/icon_data.cpp [preview.ppm]

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/tools/icon_source.h"

namespace {

// Median cut: the box with the widest channel is split at its median until there are as
// many boxes as colours; each box's mean is a palette entry.
struct Box {
  std::vector<Rgb> colors;
  int Spread(int* channel) const {
    int best = -1;
    for (int c = 0; c < 3; ++c) {
      auto [lo, hi] = std::minmax_element(colors.begin(), colors.end(),
                                          [c](const Rgb& a, const Rgb& b) { return a[c] < b[c]; });
      if ((*hi)[c] - (*lo)[c] > best) {
        best = (*hi)[c] - (*lo)[c];
        *channel = c;
      }
    }
    return best;
  }
  Rgb Mean() const {
    Rgb sum{0, 0, 0};
    for (const Rgb& p : colors)
      for (int c = 0; c < 3; ++c) sum[c] += p[c];
    const int n = static_cast<int>(colors.size());
    return {(sum[0] + n / 2) / n, (sum[1] + n / 2) / n, (sum[2] + n / 2) / n};
  }
};

std::vector<Rgb> MedianCut(const Picture& picture, int colors) {
  std::vector<Box> boxes{Box{picture.pixels}};
  while (static_cast<int>(boxes.size()) < colors) {
    int widest = -1, channel = 0, bestSpread = 0;
    for (size_t i = 0; i < boxes.size(); ++i) {
      int c = 0;
      const int spread = boxes[i].colors.size() > 1 ? boxes[i].Spread(&c) : 0;
      if (spread > bestSpread) {
        bestSpread = spread;
        widest = static_cast<int>(i);
        channel = c;
      }
    }
    if (widest < 0) break;  // every box is a single colour already
    std::vector<Rgb>& all = boxes[widest].colors;
    std::sort(all.begin(), all.end(),
              [channel](const Rgb& a, const Rgb& b) { return a[channel] < b[channel]; });
    Box upper{std::vector<Rgb>(all.begin() + all.size() / 2, all.end())};
    all.resize(all.size() / 2);
    boxes.push_back(std::move(upper));
  }
  std::vector<Rgb> palette;
  for (const Box& box : boxes) palette.push_back(box.Mean());
  std::sort(palette.begin(), palette.end());
  palette.erase(std::unique(palette.begin(), palette.end()), palette.end());
  return palette;
}

int Nearest(const std::vector<Rgb>& palette, const Rgb& p) {
  int best = 0, bestDistance = 1 << 30;
  for (size_t i = 0; i < palette.size(); ++i) {
    int d = 0;
    for (int c = 0; c < 3; ++c) d += (palette[i][c] - p[c]) * (palette[i][c] - p[c]);
    if (d < bestDistance) {
      bestDistance = d;
      best = static_cast<int>(i);
    }
  }
  return best;
}

struct Icon {
  std::string name;
  int size;
  int colors;
  std::vector<Rgb> palette;  // padded with black to colors entries
  std::vector<int> indexes;
};

Icon MakeIcon(const Picture& source, const char* name, int size, int factor, int colors) {
  const Picture small = ShrinkCentre(source, size, factor);
  Icon icon{name, size, colors, MedianCut(small, colors), {}};
  for (const Rgb& p : small.pixels) icon.indexes.push_back(Nearest(icon.palette, p));
  icon.palette.resize(colors, Rgb{0, 0, 0});
  return icon;
}

void WriteBytes(FILE* out, const std::vector<int>& bytes, int perLine) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::fprintf(out, "%s%d,", i % perLine == 0 ? "    " : " ", bytes[i]);
    if (i % perLine == static_cast<size_t>(perLine - 1) || i + 1 == bytes.size())
      std::fputc('\n', out);
  }
}

void WriteIcon(FILE* out, const Icon& icon) {
  std::vector<int> palette;
  for (const Rgb& p : icon.palette) palette.insert(palette.end(), p.begin(), p.end());
  std::fprintf(out, "\nconst uint8_t k%sPalette[%d * 3] = {\n", icon.name.c_str(), icon.colors);
  WriteBytes(out, palette, 12);
  std::fprintf(out, "};\n\nconst uint8_t k%sPixels[%d * %d] = {\n", icon.name.c_str(), icon.size,
               icon.size);
  WriteBytes(out, icon.indexes, icon.size <= 32 ? 16 : 24);
  std::fprintf(out, "};\n");
}

bool WriteSource(const char* path, const Icon& a, const Icon& b) {
  FILE* out = std::fopen(path, "w");
  if (out == nullptr) return false;
  std::fprintf(out,
               "// Made by app/tools/iconmake.cpp from %s;\n"
               "// make it again with that program rather than editing the numbers.\n\n"
               "#include \"app/icon_data.h\"\n\nnamespace {\n",
               SourceDescription());
  WriteIcon(out, a);
  WriteIcon(out, b);
  std::fprintf(out, "\n}  // namespace\n\n");
  for (const Icon* icon : {&a, &b})
    std::fprintf(out, "const IconPixels k%s = {%d, %d, %d, k%sPalette, k%sPixels};\n",
                 icon->name.c_str(), icon->size, icon->size, icon->colors, icon->name.c_str(),
                 icon->name.c_str());
  return std::fclose(out) == 0;
}

// Both icons side by side, four times their size, for a look before committing.
bool WritePreview(const char* path, const Icon& a, const Icon& b) {
  FILE* out = std::fopen(path, "wb");
  if (out == nullptr) return false;
  const int scale = 4, width = (a.size + b.size + 4) * scale, height = b.size * scale;
  std::fprintf(out, "P6\n%d %d\n255\n", width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int ix = x / scale, iy = y / scale;
      Rgb p{255, 255, 255};
      if (ix < a.size && iy < a.size) p = a.palette[a.indexes[iy * a.size + ix]];
      if (ix >= a.size + 4) p = b.palette[b.indexes[iy * b.size + ix - a.size - 4]];
      for (int c : p) std::fputc(c, out);
    }
  }
  return std::fclose(out) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s icon_data.cpp [preview.ppm]\n", argv[0]);
    return 2;
  }
  const Picture picture = SourcePicture(768, 512);
  // Shrunk from (nearly) the whole height, so that the picture's large shapes, not its
  // fine noise, make the icon.
  const Icon icon32 = MakeIcon(picture, "Icon32", 32, 16, 16);
  const Icon icon48 = MakeIcon(picture, "Icon48", 48, 10, 256);
  if (!WriteSource(argv[1], icon32, icon48)) {
    std::perror(argv[1]);
    return 1;
  }
  if (argc > 2 && !WritePreview(argv[2], icon32, icon48)) {
    std::perror(argv[2]);
    return 1;
  }
  return 0;
}
