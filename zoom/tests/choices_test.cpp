// The tables of the user's choices and the number reader every file and command line uses.
#include "zoom/choices.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <utility>

namespace {

// Each row is looked up by value first, and the entry found then serves as the yardstick: the
// lookups by word must return that same entry, so value and words cannot drift apart.
TEST(ChoicesTest, EachKindHasItsValuesAndOneWordPerPlace) {
  struct Case {
    const ChoiceTable& table;
    int32_t value;
    const char* config;
    const char* option;
    const char* menu;
  };
  const Case cases[] = {
      {kSteerTable, 1, "LINEAR", "linear", "linear"},
      {kSteerTable, 2, "CURVED", "curved", "curved"},
      {kSyncTable, 0, "NONE", "none", "none"},
      {kSyncTable, 1, "CLOCK", "clock", "clock"},
      {kSyncTable, 2, "CHRONO", "chrono", "chrono"},
      {kSyncTable, 3, "VBLANK", "vblank", "vblank"},
      {kFilterTable, 1, "NEAREST", "nearest", "nearest"},
      {kFilterTable, 2, "LINEAR", "linear", "linear"},
      {kDetailTable, 0, "LOW", "low", "low"},
      {kDetailTable, 1, "MEDIUM", "medium", "medium"},
      {kDetailTable, 2, "HIGH", "high", "high"},
  };
  EXPECT_STREQ(kYesNoTable.Find(1)->config, "YES");
  EXPECT_STREQ(kYesNoTable.Find(0)->config, "NO");
  for (const Case& c : cases) {
    const Choice* byValue = c.table.Find(c.value);
    // The assertion ends the test here, because the lines below read through the pointer.
    ASSERT_NE(byValue, nullptr) << c.option;
    EXPECT_STREQ(byValue->config, c.config);
    EXPECT_STREQ(byValue->menu, c.menu);
    // Compares addresses, not text: the word must lead to the very entry the value found. LINEAR
    // stands in two tables with the value 1 in one and 2 in the other, so a word has meaning only
    // within its table.
    EXPECT_EQ(c.table.Find(&Choice::config, c.config), byValue) << c.config;
    EXPECT_EQ(c.table.Find(&Choice::option, c.option), byValue) << c.option;
    // Words are whole and case-sensitive in every place.
    EXPECT_EQ(c.table.Find(&Choice::config, c.option), nullptr) << c.option;
    // One letter too many, as in "linearx", must find nothing, which rules out matching on a
    // prefix.
    EXPECT_EQ(c.table.Find(&Choice::option, std::string(c.option) + "x"), nullptr) << c.option;
  }
  EXPECT_EQ(kSteerTable.Find(&Choice::flight, "curved"), kSteerTable.Find(2));
  EXPECT_EQ(kFilterTable.Find(&Choice::flight, "linear"), kFilterTable.Find(2));
  // With no separators given, a comma stands between words and "or" before the last, so a list of
  // two has no comma.
  EXPECT_EQ(kSteerTable.Words(&Choice::flight), "linear or curved");
  EXPECT_EQ(kSyncTable.Words(&Choice::config), "NONE, CLOCK, CHRONO or VBLANK");
}

TEST(ChoicesTest, WordListsAsTheHelpsAndMessagesGiveThem) {
  // Both halves are std::string, so the loop compares text rather than pointers. The rows cover
  // empty, single and longer lists, separators passed by the caller, and a range note that lands
  // directly after clock=RATE.
  const std::pair<std::string, std::string> lists[] = {
      {ListWords({}), ""},
      {ListWords({"low"}), "low"},
      {ListWords({"low", "high"}), "low or high"},
      {kSteerTable.Words(&Choice::option, "|", "|"), "linear|curved"},
      {kPaceTable.Words(&Choice::option, "|", "|"), "detail|screen"},
      {kWindowSizeTable.Words(&Choice::option), "640x480, 800x600 or 1024x768"},
      {ListWords(DetailOptionWords()), "low, medium, high or screen"},
      {ListWords(SyncOptionWords("")), "none, clock, clock=RATE, chrono or vblank"},
      {ListWords(SyncOptionWords(" (1 to 9)")), "none, clock, clock=RATE (1 to 9), chrono or vblank"},
      {ClockAtRatePrefix(), "clock="},
  };
  for (const auto& [got, expected] : lists) EXPECT_EQ(got, expected);
}

TEST(ChoicesTest, SizesOfTheDetailLevelsAndTheWindowsWithTheirFallbacks) {
  struct Case {
    int32_t value;
    int width, height;
  };
  // Values outside 0 to 2 get the size of level 0: both 3 and -1 give 768 x 512.
  const Case details[] = {{0, 768, 512}, {1, 1024, 768}, {2, 1280, 1024}, {3, 768, 512}, {-1, 768, 512}};
  for (const Case& c : details) {
    // Zero is no expected size, so a fallback that left the outputs unwritten would fail.
    int w = 0, h = 0;
    DetailPictureSize(c.value, &w, &h);
    EXPECT_EQ(w, c.width) << "detail " << c.value;
    EXPECT_EQ(h, c.height) << "detail " << c.value;
  }
  // The key is the window's width, and only exact widths match: 700 is not rounded to a neighbour
  // but falls back to 640 x 480.
  const Case windows[] = {{640, 640, 480}, {800, 800, 600}, {1024, 1024, 768}, {700, 640, 480}, {0, 640, 480}};
  for (const Case& c : windows) {
    int w = 0, h = 0;
    WindowSizeFor(c.value, &w, &h);
    EXPECT_EQ(w, c.width) << "XRes " << c.value;
    EXPECT_EQ(h, c.height) << "XRes " << c.value;
  }
  EXPECT_EQ(kWindowSizeTable.Find(&Choice::option, "800x600"), kWindowSizeTable.Find(800));
  EXPECT_STREQ(kWindowSizeTable.Find(1024)->menu, "1024 x 768 ");
  // The leading blank pads 40 to the three places of 120, so the padding is part of the expected
  // text.
  EXPECT_STREQ(kClockRateTable.Find(40)->menu, " 40 Hz");
  EXPECT_STREQ(kClockRateTable.Find(120)->menu, "120 Hz");
}

TEST(ChoicesTest, NumbersInEachForm) {
  struct Case {
    const char* text;
    NumberForm form;
    // Both bounds are inclusive: with 1 to 4, "4" is read and "5" is refused.
    int64_t low, high;
    bool ok;
    int64_t value;
  };
  // Digits and Canonical differ in leading zeros: "007" reads as 7 in the first and is refused in
  // the second, while a lone "0" passes in both.
  const NumberForm D = NumberForm::Digits, S = NumberForm::Signed, C = NumberForm::Canonical;
  const NumberForm X = NumberForm::Hex, H = NumberForm::HashHex;
  const Case cases[] = {
      {"4", D, 1, 4, true, 4},
      {"5", D, 1, 4, false, 0},
      {"0", D, 1, 4, false, 0},
      {"007", D, 0, 10, true, 7},
      {"007", C, 0, 10, false, 0},
      {"0", C, 0, 10, true, 0},
      {"4294967295", D, 0, UINT32_MAX, true, 4294967295},
      {"4294967296", D, 0, UINT32_MAX, false, 0},
      {"99999999999999999999999999", D, 0, INT64_MAX, false, 0},
      {"-5", D, -10, 10, false, 0},
      {"-5", S, -10, 10, true, -5},
      {"-11", S, -10, 10, false, 0},
      {"-", S, -10, 10, false, 0},
      {"--5", S, -10, 10, false, 0},
      {"+5", S, -10, 10, false, 0},
      {" 5", D, 0, 10, false, 0},
      {"5 ", D, 0, 10, false, 0},
      {"5x", D, 0, 10, false, 0},
      {"", D, 0, 10, false, 0},
      {"9223372036854775807", D, 0, INT64_MAX, true, INT64_MAX},
      {"9223372036854775808", D, 0, INT64_MAX, false, 0},
      {"1a00007", X, 1, UINT32_MAX, true, 27262983},
      {"00Ab", X, 1, UINT32_MAX, true, 171},
      {"ffffffff", X, 1, UINT32_MAX, true, 4294967295},
      {"100000000", X, 1, UINT32_MAX, false, 0},
      {"0", X, 1, UINT32_MAX, false, 0},
      {"0x1a", X, 1, UINT32_MAX, false, 0},
      {"1g", X, 1, UINT32_MAX, false, 0},
      {"-1a", X, -100, 100, false, 0},
      {"", X, 0, 10, false, 0},
      {"ab", D, 0, 1000, false, 0},
      {"000000000000002a", H, 0, 100, true, 42},
      {"2a", H, 0, 100, false, 0},
  };
  for (const Case& c : cases) {
    // No row expects 99, so it shows whether a refused text left the output untouched; a reader
    // that stored 0 on failure would be caught.
    int64_t value = 99;
    EXPECT_EQ(ReadNumber(c.text, c.form, c.low, c.high, &value), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(value, c.ok ? c.value : 99) << '"' << c.text << '"';
  }
  // A hash takes all 64 bits, as sixteen lower-case digits and nothing else.
  struct Hash {
    const char* text;
    bool ok;
    uint64_t value;
  };
  const Hash hashes[] = {
      {"ffffffffffffffff", true, 0xffffffffffffffffull},
      {"0123456789abcdef", true, 0x0123456789abcdefull},
      {"0000000000000000", true, 0},
      {"FFFFFFFFFFFFFFFF", false, 0},
      {"0123456789abcdeg", false, 0},
      {"123456789abcdef", false, 0},
      {"0123456789abcdef0", false, 0},
      {"-123456789abcdef", false, 0},
  };
  for (const Hash& h : hashes) {
    uint64_t hash = 99;
    // This overload takes no bounds and fills an unsigned 64-bit value, since ffffffffffffffff
    // lies beyond what int64_t holds.
    EXPECT_EQ(ReadNumber(h.text, H, &hash), h.ok) << h.text;
    EXPECT_EQ(hash, h.ok ? h.value : 99) << h.text;
  }
  uint64_t big = 0;
  EXPECT_TRUE(ReadNumber("18446744073709551615", D, &big));
  EXPECT_EQ(big, 0xffffffffffffffffull);
  // One more than the largest 64-bit value. Wrapping round would give 0, and the last check on big
  // shows that neither refusal changed it.
  EXPECT_FALSE(ReadNumber("18446744073709551616", D, &big));
  EXPECT_FALSE(ReadNumber("10000000000000000", X, &big));  // 17 hex digits: 68 bits
  EXPECT_EQ(big, 0xffffffffffffffffull);
  // The settings file's numbers, as strtol reads them, then held to the member's range.
  EXPECT_EQ(ReadLeadingNumber(" -12abc", INT32_MIN, INT32_MAX), -12);
  EXPECT_EQ(ReadLeadingNumber("+7", INT32_MIN, INT32_MAX), 7);
  // Text without a leading number gives 0 instead of an error.
  EXPECT_EQ(ReadLeadingNumber("MEDIUM", INT32_MIN, INT32_MAX), 0);
  // Out-of-range numbers are clamped to the nearer bound, not cut to their low 32 bits; the next
  // line does the same with a number too long even for 64 bits.
  EXPECT_EQ(ReadLeadingNumber("99999999999", INT32_MIN, INT32_MAX), INT32_MAX);
  EXPECT_EQ(ReadLeadingNumber("-99999999999999999999999", INT32_MIN, INT32_MAX), INT32_MIN);
  int a = 0, b = 0;
  EXPECT_TRUE(ReadNumberPair("640x480", 'x', D, 16, 8192, &a, &b));
  EXPECT_EQ(a, 640);
  EXPECT_EQ(b, 480);
  // The separator and the form are the caller's choice, and the bounds apply to each half.
  EXPECT_TRUE(ReadNumberPair("-3,5", ',', S, -10, 10, &a, &b));
  EXPECT_EQ(a, -3);
  EXPECT_EQ(b, 5);
  // In turn: no second number, no first, no separator, a third part, and a first number one above
  // the limit of 8192.
  for (const char* bad : {"640x", "x480", "640", "640x480x2", "8193x16"}) {
    EXPECT_FALSE(ReadNumberPair(bad, 'x', D, 16, 8192, &a, &b)) << bad;
  }
}

}  // namespace
