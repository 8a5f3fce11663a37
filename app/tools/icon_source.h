#pragma once
// The picture the icon is cut from: a zoom of the program's own synthesis
// (icon_source_synthesis.cpp), kept apart from the shrinking and colour reduction.

#include <array>
#include <vector>

using Rgb = std::array<int, 3>;  // 0..255 each

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;  // rows top down
  const Rgb& At(int x, int y) const { return pixels[y * width + x]; }
};

// A picture of the given size, the same every time.
Picture SourcePicture(int width, int height);
// What the picture shows, for the comment atop the data file.
const char* SourceDescription();
// The centre square of side size * factor, each factor x factor block averaged.
Picture ShrinkCentre(const Picture& from, int size, int factor);
