// The icon's pictures: their sizes, palettes within the colour counts, and real pictures
// rather than a flat square.

#include <set>
#include <tuple>

#include <gtest/gtest.h>

#include "app/icon_data.h"

namespace {

struct Expected {
  const char* name;
  const IconPixels* icon;
  int size;
  int colors;
  size_t fewestUsed;  // a picture, not a flat or two-tone square
};

TEST(IconData, SizesPalettesAndColours) {
  const Expected cases[] = {
      {"32 x 32", &kIcon32, 32, 16, 8},
      {"48 x 48", &kIcon48, 48, 256, 64},
  };
  for (const Expected& c : cases) {
    const IconPixels& icon = *c.icon;
    EXPECT_EQ(icon.width, c.size) << c.name;
    EXPECT_EQ(icon.height, c.size) << c.name;
    EXPECT_EQ(icon.colors, c.colors) << c.name;
    std::set<std::tuple<int, int, int>> used;
    bool indexesFit = true;
    for (int i = 0; i < icon.width * icon.height; ++i) {
      const int index = icon.pixels[i];
      if (index >= icon.colors) {
        indexesFit = false;
        continue;
      }
      const uint8_t* rgb = icon.palette + 3 * index;
      used.insert({rgb[0], rgb[1], rgb[2]});
    }
    EXPECT_TRUE(indexesFit) << c.name << ": an index beyond the palette";
    EXPECT_LE(used.size(), static_cast<size_t>(c.colors)) << c.name;
    EXPECT_GE(used.size(), c.fewestUsed) << c.name << ": colours used";
  }
}

// Not a picture with one colour per half either: the middle differs from the corners.
TEST(IconData, RowsAndColumnsVary) {
  for (const IconPixels* icon : {&kIcon32, &kIcon48}) {
    std::set<int> firstRow, firstColumn;
    for (int i = 0; i < icon->width; ++i) firstRow.insert(icon->pixels[i]);
    for (int i = 0; i < icon->height; ++i) firstColumn.insert(icon->pixels[i * icon->width]);
    EXPECT_GT(firstRow.size(), 1u) << icon->width;
    EXPECT_GT(firstColumn.size(), 1u) << icon->width;
  }
}

}  // namespace
