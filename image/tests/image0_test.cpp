/*
 * Checks the image descriptor: the row pitch computation, the two ways of creating a picture, and
 * the gray palettes. The short form of Create takes only bits per pixel and picks masks and pitch
 * itself, while the long form takes both from the caller and has to refuse combinations that don't
 * fit together. Failures show up as a return of 0 plus a text in the record behind Image0Errors(),
 * which outlives the image that failed. Tests that compare texts therefore depend on the order of
 * calls.
 */
#include "image/image0.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Masks come in the order alpha, red, green, blue. Four zero masks ask for a palettised image.
ImageFormat Format(uint32_t bpp, uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  ImageFormat f;
  f.bpp = bpp;
  f.aMask = a;
  f.rMask = r;
  f.gMask = g;
  f.bMask = b;
  return f;
}

// Bits round up before alignment does: 3 pixels of 16 bits are 6 bytes, hence 8 at alignment 4,
// and 9 pixels of 1 bit need 2 bytes.
TEST(MinPitch, RoundsBitsUpToBytesAndBytesUpToTheAlignment) {
  struct Case {
    uint32_t width, bpp, align, pitch;
  } cases[] = {
      {768, 16, 4, 1536}, {3, 16, 4, 8}, {3, 16, 1, 6}, {1, 1, 1, 1},  {9, 1, 1, 2},
      {5, 4, 4, 4},       {3, 24, 4, 12}, {0, 16, 4, 0}, {7, 12, 1, 11},
      // Rows longer than 32 bits can count are not wrapped to a short pitch.
      {0x80000000u, 16, 4, 0xFFFFFFFFu}, {0xFFFFFFFFu, 32, 1, 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MinPitch(c.width, c.bpp, c.align), c.pitch)
        << c.width << " x " << c.bpp << " bits, align " << c.align;
  }
}

TEST(Image0, BitsPerPixelFormGivesStandardMasksAndAlignedPitch) {
  Image0 image;
  ASSERT_EQ(image.Create(768, 512, 16), 1);
  EXPECT_EQ(image.pitch, 1536u);
  EXPECT_EQ(image.width, 768u);
  EXPECT_EQ(image.height, 512u);
  EXPECT_TRUE(image.ownsPixels);
  EXPECT_NE(image.pixels, nullptr);
  EXPECT_EQ(image.palette, nullptr);
  EXPECT_EQ(image.format.aMask, 0x8000u);
  EXPECT_EQ(image.format.rMask, 0x7C00u);
  EXPECT_EQ(image.format.gMask, 0x03E0u);
  EXPECT_EQ(image.format.bMask, 0x001Fu);
  image.pixels[1536 * 512 - 1] = 7;  // the whole store is there

  // The same descriptor is created again without Destroy, so Create must cope with an image that
  // already holds a store. The 6-byte row becomes 8 here, which shows that this form aligns to 4
  // bytes.
  ASSERT_EQ(image.Create(3, 3, 16), 1);
  EXPECT_EQ(image.pitch, 8u);
  ASSERT_EQ(image.Create(10, 2, 32), 1);
  EXPECT_EQ(image.format.aMask, 0xFF000000u);
  ASSERT_EQ(image.Create(5, 5, 4), 1);
  ASSERT_NE(image.palette, nullptr);
  // Sixteen entries spread over 0 to 255 in steps of 17, so entry 15 is full white and entry 1 is
  // 0x111111.
  EXPECT_EQ(image.palette[15], 0xFFFFFFu);
  EXPECT_EQ(image.palette[1], 17u * 0x010101u);
}

// Pitch 8 is the exact minimum for 4 pixels of 16 bits, so the mask cases get past the pitch check
// and fail on their masks alone.
TEST(Image0, RefusalsComposeTheirTextsAndLeaveTheDescriptorEmpty) {
  struct Case {
    const char* what;
    uint32_t width, pitch;
    ImageFormat format;
    const char* text;
  } cases[] = {
      {"bpp 0", 4, 100, Format(0, 0, 0, 0, 0), "Image0::Create() error UNSUPPORTED: bits per pixel"},
      {"bpp 33", 4, 100, Format(33, 0, 0, 0, 0), "Image0::Create() error UNSUPPORTED: bits per pixel"},
      {"pitch one short", 10, 19, Format(16, 0x8000, 0x7C00, 0x3E0, 0x1F),
       "Image0::Create() error INVALIDARG: pitch too small"},
      {"green and blue share bits 5-9", 4, 8, Format(16, 0, 0x7C00, 0x03E0, 0x03FF),
       "Image0::Create() error INVALIDARG: argb masks overlap"},
      {"alpha beyond 16 bits", 4, 8, Format(16, 0x10000, 0x7C00, 0x03E0, 0x1F),
       "Image0::Create() error INVALIDARG: wrong argb masks for bpp"},
      {"alpha alone beyond", 4, 8, Format(16, 0x80000000u, 0, 0, 0),
       "Image0::Create() error INVALIDARG: wrong argb masks for bpp"},
      {"16 bits palettised", 4, 8, Format(16, 0, 0, 0, 0),
       "Image0::Create() error UNSUPPORTED: palettized image bpp"},
      // A true minimum of 2^32 bytes is above every 32-bit pitch, not a wrapped 0.
      {"row beyond 32 bits", 0x80000000u, 0xFFFFFFFFu, Format(16, 0x8000, 0x7C00, 0x3E0, 0x1F),
       "Image0::Create() error INVALIDARG: pitch too small"},
  };
  for (const Case& c : cases) {
    Image0 image;
    // Starting from a valid picture makes the null and zero checks below meaningful: the refused
    // call has to drop what was there.
    ASSERT_EQ(image.Create(8, 8, 16), 1);
    // Neighbouring cases can expect the same text, so a stale one must be cleared or it would pass
    // for a new refusal.
    Image0Errors() = ErrorRecord();
    EXPECT_EQ(image.Create(c.width, 4, c.pitch, c.format), 0) << c.what;
    EXPECT_STREQ(Image0Errors().Text(), c.text) << c.what;
    EXPECT_EQ(image.pixels, nullptr) << c.what;
    EXPECT_EQ(image.palette, nullptr) << c.what;
    EXPECT_EQ(image.width, 0u) << c.what;
    EXPECT_EQ(image.height, 0u) << c.what;
  }

  Image0 image;
  // The short form refuses 12 bits, although the long form takes them when masks are given.
  EXPECT_EQ(image.Create(100, 10, 12), 0);
  EXPECT_STREQ(Image0Errors().Text(), "Image0::Create() error UNSUPPORTED: bits per pixel");
  // 2^31 pixels of 16 bits need a 2^32-byte row: no store can be described for it.
  EXPECT_EQ(image.Create(0x80000000u, 1, 16), 0);
  EXPECT_STREQ(Image0Errors().Text(), "Image0::Create() error MEMORY: pixels not allocated");
  EXPECT_EQ(Image0::GrayPalette(nullptr, 4), 0);
  EXPECT_STREQ(Image0Errors().Text(), "Image0::GrayPalette() error INVALIDARG: no palette");
  EXPECT_EQ(Image0Errors().log, nullptr);
}

// Any nonzero mask means direct colour, so the two 8-bit cases differ only in whether a palette
// appears. At 32 bits the masks fill the whole word, where shifting a uint32_t by bpp would be
// undefined.
TEST(Image0, AcceptedFormatsAtTheirLimits) {
  struct Case {
    const char* what;
    uint32_t width, pitch;
    ImageFormat format;
    bool palette;
  } cases[] = {
      {"8-bit direct colour", 4, 4, Format(8, 0, 0xE0, 0x1C, 0x03), false},
      {"32-bit full masks", 4, 16, Format(32, 0xFF000000u, 0xFF0000, 0xFF00, 0xFF), false},
      {"pitch at the minimum", 10, 20, Format(16, 0x8000, 0x7C00, 0x3E0, 0x1F), false},
      {"12-bit minimum rounds bits up", 7, 11, Format(12, 0, 0xF00, 0xF0, 0xF), false},
      {"8-bit palettised", 4, 4, Format(8, 0, 0, 0, 0), true},
  };
  for (const Case& c : cases) {
    Image0 image;
    EXPECT_EQ(image.Create(c.width, 3, c.pitch, c.format), 1) << c.what;
    EXPECT_EQ(image.palette != nullptr, c.palette) << c.what;
    EXPECT_EQ(image.pitch, c.pitch) << c.what;
  }
}

TEST(Image0, BorrowedStoreIsUsedAndNeverReleased) {
  // Four rows at a pitch of 16 take exactly these 64 bytes.
  std::vector<uint8_t> store(64, 0xAB);
  {
    Image0 image;
    ASSERT_EQ(image.Create(4, 4, 16, Format(16, 0x8000, 0x7C00, 0x3E0, 0x1F), store.data()), 1);
    EXPECT_EQ(image.pixels, store.data());
    EXPECT_FALSE(image.ownsPixels);
    image.Destroy();
    EXPECT_EQ(image.pixels, nullptr);
    EXPECT_EQ(image.pitch, 16u) << "pitch and format outlive Destroy";
    EXPECT_EQ(image.format.bpp, 16u);
    // Borrowed again so that the end of the scope exercises the destructor, as the explicit
    // Destroy did above. A release on either path would free memory the vector still owns.
    ASSERT_EQ(image.Create(4, 4, 16, Format(16, 0x8000, 0x7C00, 0x3E0, 0x1F), store.data()), 1);
  }
  // Still ours to write (the leak and address sanitizers check the rest).
  store[63] = 1;
  EXPECT_EQ(store[0], 0xAB);
}

TEST(Image0, GrayPaletteRamps) {
  uint32_t two[2], sixteen[16], full[256];
  ASSERT_EQ(Image0::GrayPalette(two, 2), 1);
  EXPECT_EQ(two[0], 0u);
  EXPECT_EQ(two[1], 0xFFFFFFu);
  ASSERT_EQ(Image0::GrayPalette(sixteen, 16), 1);
  // The step is 255 / (count - 1): 255 for two entries, 17 for sixteen and 1 for 256. Multiplying
  // by 0x010101 copies the level into three bytes and leaves the top byte zero.
  for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(sixteen[i], i * 17 * 0x010101u) << i;
  ASSERT_EQ(Image0::GrayPalette(full, 256), 1);
  for (uint32_t i = 0; i < 256; ++i) EXPECT_EQ(full[i], i * 0x010101u) << i;
}

}  // namespace
