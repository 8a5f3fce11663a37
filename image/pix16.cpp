/*
 * Keeps two HSV pictures of one size and makes each new one from a window of the one before. Fill
 * writes `next`, Swap turns it into `current`, Expand synthesises a new `next` from `current`, and
 * ConvertRows maps `next` through the colour table into the display picture. The code here checks
 * and clips row ranges and places the row pointers; the pixel work is done by the function
 * ChosenExpandRow returns and by ConvertRow. SetSize has to succeed first: until then both
 * pictures are null and the methods that touch pixels return without writing.
 */
#include "image/pix16.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

#include "image/convert_row.h"
#include "image/expand_row.h"

namespace {

// Bytes of one HSV picture, or 0 when the count does not fit in size_t: such a store
// cannot be obtained, and a wrapped count would give a short one.
size_t PictureBytes(uint32_t width, uint32_t height) {
  const size_t limit = std::numeric_limits<size_t>::max();
  const size_t pixels = static_cast<size_t>(width) * height;
  // Catches a wrapped product where size_t has 32 bits: 65536 x 65536 wraps to 0, and 0 / 65536 is
  // not 65536.
  if (height != 0 && pixels / height != width) return 0;
  if (pixels > limit / 2) return 0;
  return pixels * 2;
}

uint16_t* ObtainPicture(size_t bytes) {
  if (bytes == 0) {
    // perror later prints the reason from errno, which malloc is not called to set here.
    errno = ENOMEM;
    return nullptr;
  }
  return static_cast<uint16_t*>(std::malloc(bytes));
}

void ReportStoreFailure() { std::perror("Pix16::SetSize(): malloc() error"); }

void StorePair(uint16_t* at, uint32_t left, uint32_t right) {
  // On a little-endian machine the low half comes first in memory, so `left` is the left pixel.
  // Both values must fit in 16 bits, or `left` would spill into its neighbour.
  const uint32_t word = left | right << 16;
  std::memcpy(at, &word, sizeof word);
}

}  // namespace

// The size is still 0, so the upper limit of the clamp wins and the focus becomes -1, -1, which
// Expand turns down. SetFocus has to be called again once SetSize has given a size.
Pix16::Pix16() { SetFocus(1, 1); }

Pix16::~Pix16() { ReleasePictures(); }

void Pix16::ReleasePictures() {
  std::free(current);
  std::free(next);
  current = nullptr;
  next = nullptr;
}

int Pix16::SetSize(uint32_t w, uint32_t h) {
  // One short side resets both: 1 x 500 becomes 2 x 2.
  if (w < 2 || h < 2) w = h = 2;
  // Freeing first keeps old and new pictures from taking memory together; it also leaves both
  // pointers null if a store fails below.
  ReleasePictures();
  const size_t bytes = PictureBytes(w, h);
  uint16_t* first = ObtainPicture(bytes);
  if (first == nullptr) {
    ReportStoreFailure();
    width = height = 0;
    return 0;
  }
  uint16_t* second = ObtainPicture(bytes);
  if (second == nullptr) {
    ReportStoreFailure();
    // `first` is not yet held by a member, so nothing else would free it.
    std::free(first);
    width = height = 0;
    return 0;
  }
  current = first;
  next = second;
  // Not checked: without a display picture the synthesis still runs; the reason stays in
  // Image0's record and the conversion then finds no rows to write.
  Image0::Create(w, h, 16);
  colorTable.Build();
  width = w;
  height = h;
  cycleCount = 1;
  return 1;
}

int Pix16::Fill(int type) {
  if (next == nullptr) return 0;
  // Restarting the generator makes the picture depend on seed, type and size alone, not on earlier
  // draws.
  random.Seed(seed);
  const size_t pairs = static_cast<size_t>(width) * height / 2;
  switch (type) {
    case FILL_FLAT: {
      const uint32_t colour = random.Next() & 0x7FFF;
      for (size_t i = 0; i < pairs; ++i) StorePair(next + 2 * i, colour, colour);
      break;
    }
    case FILL_CENTRE: {
      std::memset(next, 0, pairs * 4);
      const size_t x = width / 2, y = height / 2;
      // The 2 x 2 block around the middle: for 8 x 6, x = 4 and y = 3 give the indices 19, 20, 27
      // and 28. SetSize's minimum of 2 keeps y - 1 and x - 1 from wrapping.
      const size_t at[4] = {(y - 1) * width + x - 1, (y - 1) * width + x, y * width + x - 1,
                            y * width + x};
      for (size_t index : at) next[index] = static_cast<uint16_t>(random.Next() & 0x7FFF);
      break;
    }
    case FILL_NOISE:
      for (size_t i = 0; i < pairs; ++i) {
        // One draw serves two pixels, from bits 0-14 and 16-30; dropping bits 15 and 31 keeps bit
        // 15 of both pixels clear.
        const uint32_t word = random.Next();
        StorePair(next + 2 * i, word & 0x7FFF, (word >> 16) & 0x7FFF);
      }
      break;
    default:
      return 0;
  }
  return 1;
}

int Pix16::SetFocus(int32_t x, int32_t y) {
  // Signed 64-bit halves compare correctly with a negative x or y. With a width of 640, x = 500
  // becomes 319.
  const int64_t h = width / 2, v = height / 2;
  focusX = static_cast<int32_t>(x <= 0 ? 1 : x >= h ? h - 1 : x);
  focusY = static_cast<int32_t>(y <= 0 ? 1 : y >= v ? v - 1 : y);
  return 1;
}

void Pix16::Swap() { std::swap(current, next); }

int Pix16::Expand(uint32_t first, uint32_t last) {
  if (first > last) return 1;
  // Outside these limits a row would read beyond `current` or write beyond `next`; the
  // engine never goes there, and a stray call writes nothing rather than corrupt memory.
  const uint32_t halfWidth = width / 2, halfHeight = height / 2;
  if (current == nullptr || next == nullptr || width % 2 != 0 || width < 4 || height < 4) return 1;
  if (focusX < 1 || static_cast<uint32_t>(focusX) > halfWidth - 1) return 1;
  if (focusY < 1 || static_cast<uint32_t>(focusY) > halfHeight - 1) return 1;
  if (last > halfHeight - 1) last = halfHeight - 1;
  if (first > last) return 1;

  const ExpandRowFunction expandRow = ChosenExpandRow();
  ExpandRowJob job;
  job.count = halfWidth;
  job.hueOffset = hueOffset;
  job.satOffset = satOffset;
  job.valOffset = valOffset;
  job.noise = &noiseTable;
  for (uint32_t r = first;; ++r) {
    // Points one pixel left of the window, since a row reads count + 2 pixels to have neighbours
    // on both sides. With width 8, focus (2, 1) and r = 0 this is index 9: row 1, column 1. The
    // largest focus, width/2 - 1, makes the last pixel read column width - 1.
    const uint16_t* middle =
        current + (static_cast<size_t>(focusY) + r) * width + static_cast<size_t>(focusX) - 1;
    job.above = middle - width;
    job.middle = middle;
    job.below = middle + width;
    job.top = next + static_cast<size_t>(2) * r * width;
    job.bottom = job.top + width;
    // Each row goes on from the generator state the row before left, so strips must be expanded in
    // ascending order to give the same picture.
    expandRow(job, random);
    if (r == last) break;
  }
  return 1;
}

int Pix16::ConvertRows(uint32_t first, uint32_t last) {
  if (first > last) return 1;
  const Image0& display = Display();
  // Rows the display picture lacks (none at all when it could not be created) are skipped.
  const uint32_t rows = height < display.height ? height : display.height;
  if (next == nullptr || display.pixels == nullptr || rows == 0) return 1;
  if (last > rows - 1) last = rows - 1;
  if (first > last) return 1;
  const uint32_t columns = width < display.width ? width : display.width;
  for (uint32_t y = first;; ++y) {
    const uint16_t* from = next + static_cast<size_t>(y) * width;
    // `pitch` counts bytes while `width` counts words, so the offset is added before the cast.
    auto* to = reinterpret_cast<uint16_t*>(display.pixels + static_cast<size_t>(y) * display.pitch);
    ConvertRow(from, to, columns, colorTable);
    if (y == last) break;
  }
  return 1;
}

int Pix16::ConvertAll() {
  const uint32_t rows = height < Display().height ? height : Display().height;
  // With no rows, rows - 1 would wrap to 4294967295.
  if (rows != 0) ConvertRows(0, rows - 1);
  return 1;
}

void Pix16::SetCyclePeriods(uint32_t hue, uint32_t sat, uint32_t val) {
  // Zero cannot stay as it is, because StepCycle takes the remainder by each period.
  huePeriod = hue != 0 ? hue : 4294967295u;
  satPeriod = sat != 0 ? sat : 4294967295u;
  valPeriod = val != 0 ? val : 4294967295u;
  hueOffset = satOffset = valOffset = 0;
}

void Pix16::StepCycle() {
  // All three offsets are tested against the same count, before it moves on. Counting from 1, a
  // period of 3 first advances on the third step. A count that has wrapped to 0 is divisible by
  // every period.
  const uint32_t c = cycleCount;
  if (c % huePeriod == 0) hueOffset = (hueOffset + 1) % 16;
  if (c % satPeriod == 0) satOffset = (satOffset + 1) % 16;
  if (c % valPeriod == 0) valOffset = (valOffset + 1) % 16;
  cycleCount = c + 1;
}
