#pragma once
// Each kind of the user's choices as one table: every value with the word each place writes
// for it, so that the settings file, the command lines (the window's, the screen saver's and
// the renderer's), the flight files and the menu read and write the same words, and a new
// value is one line. Beside them the one reader of the numbers those places hold.
// Header-only: the fuzzers build the file readers from their own sources alone.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "zoom/modes.h"

// The members of the settings record are plain 32-bit numbers; these name their values.
constexpr int32_t ValueOf(SyncMode m) { return static_cast<int32_t>(m); }
constexpr int32_t ValueOf(SteerMode m) { return static_cast<int32_t>(m); }
constexpr int32_t ValueOf(FilterMode m) { return static_cast<int32_t>(m); }
constexpr int32_t ValueOf(DetailLevel d) { return static_cast<int32_t>(d); }
constexpr int32_t ValueOf(PaceMode p) { return static_cast<int32_t>(p); }

// Words as the help and the messages list them: "low, medium or high" by default,
// "low|medium|high" with "|" for both.
inline std::string ListWords(const std::vector<std::string>& words, std::string_view comma = ", ",
                             std::string_view last = " or ") {
  std::string text;
  for (size_t i = 0; i < words.size(); ++i) {
    if (i > 0) text += i + 1 == words.size() ? last : comma;
    text += words[i];
  }
  return text;
}

struct Choice {
  int32_t value;
  const char* config;  // the settings file; null where the file writes the number
  const char* option;  // the command lines
  const char* flight;  // flight files; null where a flight does not hold the choice
  const char* menu;    // the menu item's text
  int width = 0;       // sizes: a detail level's picture, a window size's client area
  int height = 0;
};

// The entries of one kind, and its words by place.
class ChoiceTable {
 public:
  using Place = const char* Choice::*;
  template <size_t N>
  constexpr ChoiceTable(const Choice (&entries)[N]) : first(entries), count(N) {}

  constexpr const Choice* begin() const { return first; }
  constexpr const Choice* end() const { return first + count; }
  constexpr size_t size() const { return count; }
  constexpr const Choice& operator[](size_t i) const { return first[i]; }

  // The entry of that value; null for a value no entry has.
  const Choice* Find(int32_t value) const {
    for (const Choice& c : *this) {
      if (c.value == value) return &c;
    }
    return nullptr;
  }
  // The entry whose word in `place` is `word`, whole and case-sensitive; null for none.
  const Choice* Find(Place place, std::string_view word) const {
    for (const Choice& c : *this) {
      if (c.*place != nullptr && word == c.*place) return &c;
    }
    return nullptr;
  }
  // The words of a place, in the table's order.
  std::vector<std::string> WordsOf(Place place) const {
    std::vector<std::string> words;
    for (const Choice& c : *this) words.emplace_back(c.*place);
    return words;
  }
  // The words of a place as a sentence names them, "linear or curved", or as a help
  // offers them, "linear|curved" (with "|" for both).
  std::string Words(Place place, std::string_view comma = ", ",
                    std::string_view last = " or ") const {
    return ListWords(WordsOf(place), comma, last);
  }

 private:
  const Choice* first;
  size_t count;
};

inline constexpr Choice kSteerChoices[] = {
    {ValueOf(SteerMode::LINEAR), "LINEAR", "linear", "linear", "linear"},
    {ValueOf(SteerMode::CURVED), "CURVED", "curved", "curved", "curved"},
};
inline constexpr Choice kSyncChoices[] = {
    {ValueOf(SyncMode::NONE), "NONE", "none", nullptr, "none"},
    {ValueOf(SyncMode::CLOCK), "CLOCK", "clock", nullptr, "clock"},
    {ValueOf(SyncMode::CHRONO), "CHRONO", "chrono", nullptr, "chrono"},
    {ValueOf(SyncMode::VBLANK), "VBLANK", "vblank", nullptr, "vblank"},
};
inline constexpr Choice kFilterChoices[] = {
    {ValueOf(FilterMode::NEAREST), "NEAREST", "nearest", "nearest", "nearest"},
    {ValueOf(FilterMode::LINEAR), "LINEAR", "linear", "linear", "linear"},
};
// Flights hold the picture's size instead of its level.
inline constexpr Choice kDetailChoices[] = {
    {ValueOf(DetailLevel::LOW), "LOW", "low", nullptr, "low", 768, 512},
    {ValueOf(DetailLevel::MEDIUM), "MEDIUM", "medium", nullptr, "medium", 1024, 768},
    {ValueOf(DetailLevel::HIGH), "HIGH", "high", nullptr, "high", 1280, 1024},
};
// The command lines' word for the detail that follows the window (--detail screen): no
// level of the settings record, so none of the file's words or the menu's items.
inline constexpr const char* kScreenDetailWord = "screen";
// The renderer's pace of a build (--pace): the detail levels' own, or the screen detail's.
inline constexpr Choice kPaceChoices[] = {
    {ValueOf(PaceMode::DETAIL), nullptr, "detail", nullptr, nullptr},
    {ValueOf(PaceMode::SCREEN), nullptr, "screen", nullptr, nullptr},
};
// The window sizes, by the width the settings keep (XRes); fullscreen offers the same.
inline constexpr Choice kWindowSizes[] = {
    {640, nullptr, "640x480", nullptr, " 640 x 480 ", 640, 480},
    {800, nullptr, "800x600", nullptr, " 800 x 600 ", 800, 600},
    {1024, nullptr, "1024x768", nullptr, "1024 x 768 ", 1024, 768},
};
// The settings file's yes and no (fullscreen, double buffering, the menu).
inline constexpr Choice kYesNoChoices[] = {
    {1, "YES", nullptr, nullptr, nullptr},
    {0, "NO", nullptr, nullptr, nullptr},
};
// The rates the menu offers for clock pacing, in Hz.
inline constexpr Choice kClockRates[] = {
    {40, nullptr, nullptr, nullptr, " 40 Hz"},  {60, nullptr, nullptr, nullptr, " 60 Hz"},
    {80, nullptr, nullptr, nullptr, " 80 Hz"},  {100, nullptr, nullptr, nullptr, "100 Hz"},
    {120, nullptr, nullptr, nullptr, "120 Hz"},
};

inline constexpr ChoiceTable kSteerTable{kSteerChoices};
inline constexpr ChoiceTable kSyncTable{kSyncChoices};
inline constexpr ChoiceTable kFilterTable{kFilterChoices};
inline constexpr ChoiceTable kDetailTable{kDetailChoices};
inline constexpr ChoiceTable kWindowSizeTable{kWindowSizes};
inline constexpr ChoiceTable kClockRateTable{kClockRates};
inline constexpr ChoiceTable kYesNoTable{kYesNoChoices};
inline constexpr ChoiceTable kPaceTable{kPaceChoices};

// The command lines' words for the detail: the levels', then screen.
inline std::vector<std::string> DetailOptionWords() {
  std::vector<std::string> words = kDetailTable.WordsOf(&Choice::option);
  words.emplace_back(kScreenDetailWord);
  return words;
}

// The command line's word for clock pacing at a rate of its own: "clock=" and the rate.
inline std::string ClockAtRatePrefix() {
  return std::string(kSyncTable.Find(ValueOf(SyncMode::CLOCK))->option) + "=";
}

// The command line's words for the pacing, "clock=RATE" after "clock"; `rateNote` follows
// RATE ("" or " (RATE 1 to 1000)").
inline std::vector<std::string> SyncOptionWords(std::string_view rateNote) {
  std::vector<std::string> words;
  for (const Choice& c : kSyncTable) {
    words.emplace_back(c.option);
    if (c.value == ValueOf(SyncMode::CLOCK)) {
      words.push_back(ClockAtRatePrefix() + "RATE" + std::string(rateNote));
    }
  }
  return words;
}

// A detail level's picture; any value but MEDIUM's and HIGH's gives LOW's.
inline void DetailPictureSize(int32_t detail, int* width, int* height) {
  const Choice* level = kDetailTable.Find(detail);
  if (level == nullptr) level = &kDetailChoices[0];
  *width = level->width;
  *height = level->height;
}

// The client area of a window width (XRes); any width but 800 and 1024 gives 640 x 480.
inline void WindowSizeFor(int32_t xRes, int* width, int* height) {
  const Choice* size = kWindowSizeTable.Find(xRes);
  if (size == nullptr) size = &kWindowSizes[0];
  *width = size->width;
  *height = size->height;
}

// The forms numbers take in the places that hold them.
enum class NumberForm {
  Digits,     // digits only, leading zeros too: a command line's value
  Signed,     // digits after an optional '-': a command line's value that may be negative
  // digits with no leading zero but "0" itself: a flight file writes each number one way
  Canonical,
  Hex,        // hexadecimal digits of either case, leading zeros too: a window's id after "0x"
  HashHex,    // sixteen lower-case hexadecimal digits: a picture's hash in a flight file
};

// A number as strtol reads it, the settings file's form: leading blanks, a sign, the digits
// up to the first character that is not one, 0 without digits; beyond [low, high] the
// nearest of the two.
inline int64_t ReadLeadingNumber(const char* text, int64_t low, int64_t high) {
  const long long number = std::strtoll(text, nullptr, 10);
  return number < low ? low : number > high ? high : number;
}

// The digits of a number of that form (its sign already taken off), the whole text; false
// for anything else or a value past 64 bits.
inline bool ReadDigits(std::string_view text, NumberForm form, uint64_t* value) {
  const bool hex = form == NumberForm::Hex || form == NumberForm::HashHex;
  const uint64_t base = hex ? 16 : 10;
  if (text.empty()) return false;
  if (form == NumberForm::Canonical && text.size() > 1 && text[0] == '0') return false;
  if (form == NumberForm::HashHex && text.size() != 16) return false;
  uint64_t v = 0;
  for (const char c : text) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (form == NumberForm::Hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return false;
    if (v > (UINT64_MAX - static_cast<uint64_t>(digit)) / base) return false;
    v = v * base + static_cast<uint64_t>(digit);
  }
  *value = v;
  return true;
}

// A number of that form, the whole text, within [low, high] (which T must hold); false
// otherwise, and *value is left alone.
template <typename T>
bool ReadNumber(std::string_view text, NumberForm form, int64_t low, int64_t high, T* value) {
  const bool negative = form == NumberForm::Signed && !text.empty() && text[0] == '-';
  if (negative) text.remove_prefix(1);
  uint64_t magnitude = 0;
  if (!ReadDigits(text, form, &magnitude) || magnitude > static_cast<uint64_t>(INT64_MAX)) {
    return false;
  }
  const int64_t signedValue =
      negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
  if (signedValue < low || signedValue > high) return false;
  *value = static_cast<T>(signedValue);
  return true;
}

// A number of that form, with no sign, that may take all 64 bits (a hash); false otherwise,
// and *value is left alone.
inline bool ReadNumber(std::string_view text, NumberForm form, uint64_t* value) {
  return ReadDigits(text, form, value);
}

// Two numbers of that form around the first `separator`: "640x480", "-3,5".
template <typename T>
bool ReadNumberPair(std::string_view text, char separator, NumberForm form, int64_t low,
                    int64_t high, T* a, T* b) {
  const size_t split = text.find(separator);
  if (split == std::string_view::npos) return false;
  T first{}, second{};
  if (!ReadNumber(text.substr(0, split), form, low, high, &first) ||
      !ReadNumber(text.substr(split + 1), form, low, high, &second)) {
    return false;
  }
  *a = first;
  *b = second;
  return true;
}
