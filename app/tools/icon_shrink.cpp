/*
 * Averages square source blocks in integers, appending results in the row order Picture::At
 * indexes.
 */
#include "app/tools/icon_source.h"

Picture ShrinkCentre(const Picture& from, int size, int factor) {
  Picture to{size, size, {}};
  // The square must fit the source: 768 x 512 with 48 * 10 starts at (144, 16).
  const int x0 = (from.width - size * factor) / 2, y0 = (from.height - size * factor) / 2;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      Rgb sum{0, 0, 0};
      for (int dy = 0; dy < factor; ++dy)
        for (int dx = 0; dx < factor; ++dx)
          for (int c = 0; c < 3; ++c)
            sum[c] += from.At(x0 + x * factor + dx, y0 + y * factor + dy)[c];
      const int n = factor * factor;
      // Adding n / 2 rounds to nearest, not down.
      to.pixels.push_back({(sum[0] + n / 2) / n, (sum[1] + n / 2) / n, (sum[2] + n / 2) / n});
    }
  }
  return to;
}
