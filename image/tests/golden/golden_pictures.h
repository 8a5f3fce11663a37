#pragma once
// The golden values of the synthesis (pictures.txt beside this file, made by reference.py)
// and the hash they are given in, for the tests of the picture library and of the renderer.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// One run of the zoom engine's sequence and the hashes of its final pictures.
struct GoldenPicture {
  uint32_t width = 0, height = 0, seed = 0, cycles = 0;
  int32_t focusX = 0, focusY = 0;
  uint32_t strip = 0;  // window rows per expansion step
  uint64_t hsvHash = 0, displayHash = 0;

  std::string Describe() const {
    std::ostringstream text;
    text << width << "x" << height << " seed " << seed << ", " << cycles << " cycles, focus "
         << focusX << "," << focusY << ", strips of " << strip;
    return text.str();
  }
};

struct GoldenValues {
  std::vector<GoldenPicture> pictures;
  uint64_t colourTableHash = 0;
};

// 64-bit FNV-1a over 16-bit words, low byte first.
inline uint64_t HashWords(const uint16_t* words, size_t count) {
  uint64_t hash = 0xCBF29CE484222325ull;
  for (size_t i = 0; i < count; ++i) {
    for (uint32_t byte : {words[i] & 0xFFu, static_cast<uint32_t>(words[i] >> 8)}) {
      hash = (hash ^ byte) * 0x100000001B3ull;
    }
  }
  return hash;
}

// Lines "width height seed cycles focusX focusY strip hsv display" (hashes in hexadecimal),
// then "colour-table hash". An unreadable file gives no values, which the tests report.
inline GoldenValues ReadGoldenValues(const std::string& path) {
  GoldenValues values;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    if (line.rfind("colour-table ", 0) == 0) {
      std::string name;
      fields >> name >> std::hex >> values.colourTableHash;
      continue;
    }
    GoldenPicture p;
    fields >> p.width >> p.height >> p.seed >> p.cycles >> p.focusX >> p.focusY >> p.strip >> std::hex >>
        p.hsvHash >> p.displayHash;
    if (fields) values.pictures.push_back(p);
  }
  return values;
}
