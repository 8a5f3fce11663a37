/*
 * Converts a row by table lookup in rounds of eight pixels, then one at a time for the remainder.
 */
#include "image/convert_row.h"

void ConvertRow(const uint16_t* from, uint16_t* to, uint32_t count, const ColorTable& table) {
  const uint16_t* entry = table.entry;
  uint32_t x = 0;
  for (; x + 8 <= count; x += 8) {
    const uint16_t e0 = entry[from[x]], e1 = entry[from[x + 1]];
    const uint16_t e2 = entry[from[x + 2]], e3 = entry[from[x + 3]];
    const uint16_t e4 = entry[from[x + 4]], e5 = entry[from[x + 5]];
    const uint16_t e6 = entry[from[x + 6]], e7 = entry[from[x + 7]];
    to[x] = e0;
    to[x + 1] = e1;
    to[x + 2] = e2;
    to[x + 3] = e3;
    to[x + 4] = e4;
    to[x + 5] = e5;
    to[x + 6] = e6;
    to[x + 7] = e7;
  }
  // With count 19 the rounds cover 0 to 15 and this loop 16 to 18; a count of 0 writes nothing.
  for (; x < count; ++x) to[x] = entry[from[x]];
}
