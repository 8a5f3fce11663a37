#pragma once
// Where a notice goes on a window: a dark box at the bottom centre with the lit pixels of its
// letters, in window pixels from the top-left corner. The letters grow with the window's
// height, by whole font pixels; a line too long for the window's width is broken, after a
// "/" or at a blank where it has one, so that a long path stays as readable as a word.

#include <string>
#include <vector>

struct NoticeRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

struct NoticeLayout {
  int unit = 0;  // window pixels a font pixel; 0 for nothing to draw
  NoticeRect box;
  // Runs of lit pixels along the rows, one rectangle each.
  std::vector<NoticeRect> pixels;
};

// Window pixels a font pixel at that height before any shrinking to fit: one for every
// 200 rows, and at least one.
int NoticeUnitFor(int windowHeight);

// The layout of UTF-8 text, its lines split at "\n", on a window of that size; nothing to
// draw (unit 0) for empty text or a window without pixels.
NoticeLayout LayoutNotice(const std::string& text, int windowWidth, int windowHeight);
