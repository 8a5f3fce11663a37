// The synthesis against golden values: hashes of the HSV and display pictures after the
// zoom engine's sequence of cycles, for several sizes, seeds, foci, strip heights and cycle
// counts past the tenth (when the noise levels start to move), and the colour table's hash.
// The values in golden/pictures.txt come from golden/reference.py, a model of the synthesis
// of its own that checks itself against the worked examples first; the program shares no
// code with it, so a fault in the program cannot pass by agreeing with itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "image/tests/golden/golden_pictures.h"
#include "image/pix16.h"

#ifndef ZOOMSCAPE_GOLDEN
#error "ZOOMSCAPE_GOLDEN names the file of golden values"
#endif

namespace {

// The zoom engine's sequence: the seed picture shown, then per cycle the focus, a level
// step from the eleventh cycle on, the exchange, and the expansion strip by strip with each
// strip converted for display.
std::unique_ptr<Pix16> RunCycles(const GoldenPicture& c) {
  auto pix = std::make_unique<Pix16>();
  EXPECT_EQ(pix->SetSize(c.width, c.height), 1);
  pix->seed = c.seed;
  pix->Fill(Pix16::FILL_CENTRE);
  pix->SetCyclePeriods(3, 5, 7);
  pix->ConvertAll();
  const uint32_t rows = c.height / 2;
  for (uint32_t cycle = 0; cycle < c.cycles; ++cycle) {
    pix->SetFocus(c.focusX, c.focusY);
    if (cycle >= 10) pix->StepCycle();
    pix->Swap();
    for (uint32_t first = 0; first < rows; first += c.strip) {
      const uint32_t last = std::min(first + c.strip, rows) - 1;
      pix->Expand(first, last);
      pix->ConvertRows(2 * first, 2 * last + 1);
    }
  }
  return pix;
}

TEST(Golden, PicturesMatchTheRecordedHashes) {
  const GoldenValues golden = ReadGoldenValues(ZOOMSCAPE_GOLDEN);
  ASSERT_GE(golden.pictures.size(), 5u) << ZOOMSCAPE_GOLDEN;
  for (const GoldenPicture& c : golden.pictures) {
    SCOPED_TRACE(c.Describe());
    const auto pix = RunCycles(c);
    EXPECT_EQ(HashWords(pix->next, size_t{c.width} * c.height), c.hsvHash);
    const Image0& display = pix->Display();
    ASSERT_EQ(display.pitch, 2 * c.width);
    EXPECT_EQ(HashWords(reinterpret_cast<const uint16_t*>(display.pixels), size_t{c.width} * c.height),
              c.displayHash);
  }
}

TEST(Golden, ColourTableMatchesTheRecordedHash) {
  const GoldenValues golden = ReadGoldenValues(ZOOMSCAPE_GOLDEN);
  auto table = std::make_unique<ColorTable>();
  table->Build();
  EXPECT_EQ(HashWords(table->entry, ColorTable::kEntries), golden.colourTableHash);
}

}  // namespace
