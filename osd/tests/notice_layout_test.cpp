// The notices' font and where their letters go on windows of every size.

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "osd/glyphs.h"
#include "osd/notice_layout.h"
#include "osd/notices.h"

namespace {

int LitPixels(const GlyphBits& bits, int fromRow, int toRow) {
  int lit = 0;
  for (int row = fromRow; row <= toRow; ++row)
    for (int bit = 0; bit < kGlyphWidth; ++bit) lit += (bits[row] >> bit) & 1;
  return lit;
}

TEST(Glyphs, EveryPrintableLetterAndTheMiddleDotAreWrittenWellAndDiffer) {
  std::set<uint32_t> written;
  for (int i = 0; i < kGlyphSourceCount; ++i) {
    const GlyphSource& g = kGlyphSources[i];
    EXPECT_TRUE(written.insert(g.codePoint).second) << "twice: " << g.codePoint;
    // Rows of five pixels each, no more than nine.
    int rows = 0;
    for (const char* row = g.rows; *row != '\0';) {
      const size_t length = std::strcspn(row, " ");
      EXPECT_EQ(length, 5u) << "letter " << g.codePoint << " row " << rows;
      EXPECT_EQ(std::strspn(row, ".#"), length) << "letter " << g.codePoint;
      ++rows;
      row += length;
      if (*row == ' ') ++row;
    }
    EXPECT_LE(rows, kGlyphRows) << "letter " << g.codePoint;
  }
  std::set<GlyphBits> shapes;
  for (uint32_t c = 32; c < 127; ++c) {
    EXPECT_TRUE(HasGlyph(c)) << "no letter for " << c;
    EXPECT_EQ(LitPixels(GlyphFor(c), 0, kGlyphRows - 1) == 0, c == ' ') << "letter " << c;
    EXPECT_TRUE(shapes.insert(GlyphFor(c)).second) << "letter " << c << " looks like another";
  }
  EXPECT_TRUE(HasGlyph(0xB7));
  // Only the letters that reach below the base line have pixels there.
  for (uint32_t c = 32; c < 127; ++c) {
    const bool below = std::strchr("gjpqy,_", static_cast<int>(c)) != nullptr;
    EXPECT_EQ(LitPixels(GlyphFor(c), 7, 8) != 0, below) << "letter " << static_cast<char>(c);
  }
  // A letter the font lacks is drawn as the question mark.
  EXPECT_EQ(GlyphFor(0x263A), GlyphFor('?'));
}

bool Inside(const NoticeRect& inner, const NoticeRect& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

TEST(NoticeLayout, LettersGrowWithTheWindowAndStayInsideItsBoxAtTheBottomCentre) {
  struct Case {
    int width, height;
    int unit;  // a font pixel, in window pixels: one for every 200 rows
  };
  const Case cases[] = {{320, 200, 1}, {640, 480, 2}, {800, 600, 3}, {1024, 768, 3},
                        {1920, 1080, 5}, {2560, 1440, 7}, {3840, 2160, 10}, {100, 40, 1}};
  const std::string text = "speed 3 of 4";
  for (const Case& c : cases) {
    const NoticeLayout layout = LayoutNotice(text, c.width, c.height);
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    EXPECT_EQ(NoticeUnitFor(c.height), c.unit);
    ASSERT_EQ(layout.unit, c.unit);
    const NoticeRect window{0, 0, c.width, c.height};
    EXPECT_TRUE(Inside(layout.box, window));
    // Twelve letters of six font pixels less the last blank, and four each side.
    EXPECT_EQ(layout.box.width, (12 * 6 - 1 + 8) * c.unit);
    EXPECT_EQ(layout.box.height, (9 + 6) * c.unit);
    EXPECT_LE(std::abs(2 * layout.box.x + layout.box.width - c.width), 1);
    EXPECT_GT(layout.box.y, c.height / 2);
    ASSERT_FALSE(layout.pixels.empty());
    for (const NoticeRect& r : layout.pixels) {
      EXPECT_TRUE(Inside(r, layout.box));
      EXPECT_EQ(r.height, c.unit);
    }
  }
}

TEST(NoticeLayout, LongLinesBreakAfterASlashOrAtABlankAndTheLettersKeepTheirSize) {
  const std::string path = "screenshot saved\n/home/someone/Pictures/Zoomscape/zoomscape-20270102-200000.png";
  // 52 letters fit 640 pixels at 2 a font pixel: the path's 62 break after its last "/"
  // before that, into 33 and 29.
  const NoticeLayout small = LayoutNotice(path, 640, 480);
  EXPECT_EQ(small.unit, 2);
  EXPECT_EQ(small.box.width, (33 * 6 - 1 + 8) * 2);
  EXPECT_EQ(small.box.height, (3 * 11 - 2 + 6) * 2);
  // On a wide window the path stays whole.
  const NoticeLayout large = LayoutNotice(path, 1920, 1080);
  EXPECT_EQ(large.unit, 5);
  EXPECT_EQ(large.box.width, (62 * 6 - 1 + 8) * 5);
  // 15 letters a line on a narrow window: "screenshot" and "saved" at the blank, which
  // goes; "/home/someone/", "Pictures/", "Zoomscape/" after their slashes; the file name,
  // which has neither, after 15 letters.
  const NoticeLayout narrow = LayoutNotice(path, 200, 480);
  EXPECT_EQ(narrow.unit, 2);
  EXPECT_EQ(narrow.box.width, (15 * 6 - 1 + 8) * 2);
  EXPECT_EQ(narrow.box.height, (7 * 11 - 2 + 6) * 2);
  for (const NoticeRect& r : narrow.pixels) EXPECT_LE(r.x + r.width, 200);
  // Narrower than a letter and its margins: the letters shrink, one a line.
  const NoticeLayout tiny = LayoutNotice("ab", 20, 480);
  EXPECT_EQ(tiny.unit, 1);
  EXPECT_EQ(tiny.box.height, (2 * 11 - 2 + 6) * 1);
  EXPECT_LE(tiny.box.width, 20);
}

TEST(NoticeLayout, TheMiddleDotIsOneLetterAndNothingIsLaidOutForNoTextOrNoWindow) {
  // 28 letters: "right click: menu " 18, the dot, " F1: keys" 9.
  EXPECT_EQ(LayoutNotice(kHintText, 1920, 1080).box.width, (28 * 6 - 1 + 8) * 5);
  EXPECT_EQ(LayoutNotice("", 640, 480).unit, 0);
  EXPECT_EQ(LayoutNotice("paused", 0, 0).unit, 0);
  // A byte that starts no letter is one unknown letter, drawn as "?".
  const NoticeLayout bad = LayoutNotice("a\xFF" "b", 640, 480);
  EXPECT_EQ(bad.box.width, (3 * 6 - 1 + 8) * 2);
  EXPECT_EQ(LayoutNotice("a\xC2", 640, 480).box.width, (2 * 6 - 1 + 8) * 2);
}

}  // namespace
