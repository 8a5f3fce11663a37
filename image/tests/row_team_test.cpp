// The rows of a strip shared among threads: every row made once and all of them before
// Share returns, and a shared expansion giving the pictures, display rows and generator of
// the one-thread calls.
#include "image/row_team.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "image/pix16.h"

namespace {

TEST(RowTeam, EveryRowOnceAndAllOfThemBeforeShareReturns) {
  const int helperCounts[] = {0, 1, 3, 7};
  const uint32_t rowCounts[] = {0, 1, 2, 5, 97};
  for (int helpers : helperCounts) {
    RowTeam team(helpers);
    EXPECT_EQ(team.Helpers(), helpers);
    // Many jobs one after the other, so that a helper waking late meets the next one.
    for (int round = 0; round < 300; ++round) {
      for (uint32_t rows : rowCounts) {
        std::vector<std::atomic<int>> made(rows);
        team.Share(rows, [&](uint32_t row) {
          // A little work, so that the rows overlap on several threads.
          volatile uint32_t spin = 0;
          for (int i = 0; i < 200; ++i) spin = spin + 1;
          made[row].fetch_add(1);
        });
        for (uint32_t row = 0; row < rows; ++row) {
          ASSERT_EQ(made[row].load(), 1) << helpers << " helpers, round " << round << ", row "
                                         << row << " of " << rows;
        }
      }
    }
  }
}

// A noise picture with offsets, its window at (37, 21), both pictures and the display
// picture filled, as a cycle has them.
std::unique_ptr<Pix16> Prepared(uint32_t width, uint32_t height) {
  auto pix = std::make_unique<Pix16>();
  EXPECT_EQ(pix->SetSize(width, height), 1);
  pix->seed = 977;
  pix->Fill(Pix16::FILL_NOISE);
  pix->Swap();
  pix->Fill(Pix16::FILL_NOISE);
  pix->ConvertAll();
  pix->Swap();
  pix->SetFocus(37, 21);
  pix->hueOffset = 5;
  pix->satOffset = 11;
  pix->valOffset = 2;
  return pix;
}

std::vector<uint8_t> DisplayBytes(const Pix16& pix) {
  const Image0& d = pix.Display();
  return std::vector<uint8_t>(d.pixels, d.pixels + static_cast<size_t>(d.pitch) * d.height);
}

TEST(RowTeam, SharedExpansionMakesWhatOneThreadMakes) {
  const struct {
    uint32_t width, height, first, last;
    int helpers;
    bool convert;
  } cases[] = {
      {400, 240, 0, 119, 3, true},           // the whole window
      {400, 240, 17, 26, 3, true},           // a strip inside it
      {400, 240, 40, 40, 2, true},           // one row
      {400, 240, 100, 4000000000u, 3, true},  // past the window's last row
      {400, 240, 30, 29, 3, true},           // no row
      {400, 240, 0, 119, 3, false},          // a grown start's picture: no display rows
      {4608, 64, 3, 22, 7, true},            // as wide as a 4K screen's picture
      {10, 8, 0, 3, 3, true},                // a window of 5 blocks, too narrow for vectors
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " rows " +
                 std::to_string(c.first) + ".." + std::to_string(c.last) +
                 (c.convert ? "" : " not converted"));
    auto alone = Prepared(c.width, c.height);
    auto shared = Prepared(c.width, c.height);
    alone->Expand(c.first, c.last);
    if (c.convert && c.first <= c.last) alone->ConvertRows(2 * c.first, 2 * c.last + 1);
    RowTeam team(c.helpers);
    shared->ExpandShared(c.first, c.last, team, c.convert);
    const size_t pixels = static_cast<size_t>(c.width) * c.height;
    EXPECT_EQ(std::memcmp(alone->next, shared->next, pixels * 2), 0) << "the next picture";
    EXPECT_EQ(std::memcmp(alone->current, shared->current, pixels * 2), 0);
    EXPECT_TRUE(DisplayBytes(*alone) == DisplayBytes(*shared)) << "the display picture";
    EXPECT_EQ(std::memcmp(&alone->random, &shared->random, sizeof alone->random), 0)
        << "the generator after the strip";
  }
}

}  // namespace
