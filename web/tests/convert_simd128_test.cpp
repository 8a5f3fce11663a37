// The page's display conversion against the colour table, run under Node: every one of the
// 32768 HSV pixels, in rows of every length from 1 to 40 and at every start within a
// vector (the rounds of sixteen and the pixels after them), with the pixels around the row
// left alone. Whole pictures are checked by the browser tests' hashes.
#include <cstdio>
#include <algorithm>
#include <random>
#include <vector>

#include "image/convert_row.h"

namespace {

int failures = 0;

void Expect(bool ok, const char* what, uint32_t count, uint32_t start) {
  if (ok) return;
  if (++failures <= 10) std::printf("FAIL %s (count %u, start %u)\n", what, count, start);
}

}  // namespace

int main() {
  static ColorTable table;
  table.Build();
  constexpr uint16_t kUntouched = 0xDEAD;
  // Every HSV value once, in a shuffled order so that neighbours differ in every field.
  std::vector<uint16_t> all(ColorTable::kEntries);
  for (uint32_t i = 0; i < all.size(); ++i) all[i] = static_cast<uint16_t>(i);
  std::mt19937 rng(20270103);
  std::shuffle(all.begin(), all.end(), rng);
  std::vector<uint16_t> out(all.size() + 16, kUntouched);
  ConvertRow(all.data(), out.data() + 8, static_cast<uint32_t>(all.size()), table);
  for (uint32_t i = 0; i < all.size(); ++i) {
    Expect(out[8 + i] == table[all[i]], "whole table", static_cast<uint32_t>(all.size()), i);
  }
  Expect(out[7] == kUntouched && out[8 + all.size()] == kUntouched, "beyond the row",
         static_cast<uint32_t>(all.size()), 0);

  for (uint32_t count = 1; count <= 40; ++count) {
    for (uint32_t start = 0; start < 8; ++start) {
      std::vector<uint16_t> row(count);
      for (auto& p : row) p = static_cast<uint16_t>(rng() & 0x7FFF);
      std::vector<uint16_t> to(count + start + 8, kUntouched);
      ConvertRow(row.data(), to.data() + start, count, table);
      bool same = true;
      for (uint32_t x = 0; x < count; ++x) same = same && to[start + x] == table[row[x]];
      Expect(same, "row", count, start);
      bool untouched = true;
      for (uint32_t x = 0; x < start; ++x) untouched = untouched && to[x] == kUntouched;
      for (uint32_t x = start + count; x < to.size(); ++x) untouched = untouched && to[x] == kUntouched;
      Expect(untouched, "pixels around the row", count, start);
    }
  }
  std::printf("%s: %d failures\n", failures == 0 ? "PASS" : "FAIL", failures);
  return failures == 0 ? 0 : 1;
}
