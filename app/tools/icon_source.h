#pragma once
// The picture the icon is cut from. Two makers with the same function, chosen when the
// icon maker is linked: the program's own synthesis, or a drawn pattern where the
// synthesis library is not built.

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
