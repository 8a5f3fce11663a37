// The settings file: a usage header of comment lines, then one "key value" line per
// member. Reading takes only values the program runs with: a line with any other value
// changes nothing and is named in the log. Writing produces only values the reader takes.

#include "app/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/settings_rules.h"

namespace {

// A line is read in pieces of at most this many characters, each handled on its own.
constexpr int kLineCapacity = 128;
// Room of each word; a longer word is cut to its first 63 characters.
constexpr int kWordCapacity = 64;
// A damaged file could fill the log with a note per line; the first few tell enough.
constexpr int kMostNotes = 10;

bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Copies the next word of text into word, cut to kWordCapacity - 1 characters (the rest
// of a longer word is skipped, so it never turns into a word of its own). Returns the
// position after the word, or nullptr when no word is left.
const char* NextWord(const char* text, char* word) {
  while (*text != '\0' && IsBlank(*text)) ++text;
  if (*text == '\0') return nullptr;
  int length = 0;
  for (; *text != '\0' && !IsBlank(*text); ++text) {
    if (length < kWordCapacity - 1) word[length++] = *text;
  }
  word[length] = '\0';
  return text;
}

// Decimal as strtol reads it (a sign, digits, anything after them ignored). False for a
// word with no digits or a number beyond the 32-bit range.
bool DecimalValue(const char* word, int32_t* value) {
  char* end = nullptr;
  errno = 0;
  const long number = std::strtol(word, &end, 10);
  if (end == word || errno == ERANGE || number > INT32_MAX || number < INT32_MIN) return false;
  *value = static_cast<int32_t>(number);
  return true;
}

// The value word as the rule reads it; false when the rule does not take it.
bool ValueOf(const KeyRule& rule, const char* word, int32_t* value) {
  if (rule.words == nullptr) return DecimalValue(word, value) && rule.Takes(*value);
  for (const WordValue* w = rule.words; w->word != nullptr; ++w) {
    if (std::strcmp(w->word, word) == 0) {
      *value = w->value;
      return true;
    }
  }
  return false;
}

// Words go into the log as printable text, whatever bytes the file held.
std::string Printable(const char* word) {
  std::string text = word;
  for (char& c : text) {
    if (!std::isprint(static_cast<unsigned char>(c))) c = '?';
  }
  return text;
}

// Notes in the log about lines that changed nothing, at most kMostNotes of them.
class Notes {
 public:
  Notes(FILE* log, const char* name) : log_(log), name_(name) {}
  void Line(int number, const std::string& what, const std::string& why) {
    if (log_ == nullptr) return;
    ++count_;
    if (count_ <= kMostNotes) {
      std::fprintf(log_, "%s line %d: %s ignored, %s \n", name_, number, what.c_str(),
                   why.c_str());
    } else if (count_ == kMostNotes + 1) {
      std::fprintf(log_, "%s: more lines ignored, not named here \n", name_);
    }
  }

 private:
  FILE* log_;
  const char* name_;
  int count_ = 0;
};

// One line (or one piece of a long line). Only a "#" in the very first column makes a
// comment. A key with no value word after it changes nothing: there is no word to read
// the member from, and keeping the value it had is the one safe choice.
void HandleLine(Settings& s, const char* line, int number, Notes& notes) {
  if (line[0] == '#') return;
  char key[kWordCapacity];
  char value[kWordCapacity];
  const char* rest = NextWord(line, key);
  if (rest == nullptr) return;
  const KeyRule* rule = RuleFor(key);
  if (rule == nullptr) {
    notes.Line(number, Printable(key), "no such key");
    return;
  }
  if (NextWord(rest, value) == nullptr) {
    notes.Line(number, key, "no value");
    return;
  }
  int32_t v = 0;
  if (ValueOf(*rule, value, &v)) {
    s.*rule->member = v;
    return;
  }
  notes.Line(number, std::string(key) + " " + Printable(value),
             std::string(key) + " takes " + rule->takes + " and stays " +
                 rule->Text(s.*rule->member));
}

}  // namespace

int ReadLine(char* buffer, int capacity, FILE* stream) {
  if (capacity < 1) return 0;
  int length = 0;
  while (length < capacity - 1) {
    const int c = std::getc(stream);
    if (c == EOF) break;
    buffer[length++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  buffer[length] = '\0';
  return length;
}

bool ReadConfig(Settings& s, const char* name, FILE* log) {
  FILE* file = OpenPlainFile(name);
  if (file == nullptr) return false;
  Notes notes(log, name);
  char line[kLineCapacity];
  int number = 1;  // pieces of a long line share its number
  while (int length = ReadLine(line, kLineCapacity, file)) {
    HandleLine(s, line, number, notes);
    if (line[length - 1] == '\n') ++number;
  }
  const bool readAll = std::ferror(file) == 0;
  std::fclose(file);
  return readAll;
}

namespace {

const WordValue kSteerWords[] = {{"LINEAR", 1}, {"CURVED", 2}, {nullptr, 0}};
const WordValue kSyncWords[] = {
    {"NONE", 0}, {"CLOCK", 1}, {"CHRONO", 2}, {"VBLANK", 3}, {nullptr, 0}};
const WordValue kFilterWords[] = {{"NEAREST", 1}, {"LINEAR", 2}, {nullptr, 0}};
const WordValue kDetailWords[] = {{"LOW", 0}, {"MEDIUM", 1}, {"HIGH", 2}, {nullptr, 0}};
const WordValue kYesNo[] = {{"YES", 1}, {"NO", 0}, {nullptr, 0}};

// In member order, the order of the file's value lines. The speed is what the zoom
// engine runs at and the rate what the file's own header allows; a width only has to be
// one, since any width other than 800 and 1024 opens the 640 x 480 window.
const KeyRule kRules[] = {
    {"Speed", &Settings::Speed, nullptr, 1, 4, "[1,4]"},
    {"Rate", &Settings::Rate, nullptr, 1, 1000, "[1,1000]"},
    {"Steer", &Settings::Steer, kSteerWords, 0, 0, "LINEAR, CURVED"},
    {"Sync", &Settings::Sync, kSyncWords, 0, 0, "NONE, CLOCK, CHRONO, VBLANK"},
    {"Filter", &Settings::Filter, kFilterWords, 0, 0, "NEAREST, LINEAR"},
    {"Detail", &Settings::Detail, kDetailWords, 0, 0, "LOW, MEDIUM, HIGH"},
    {"XRes", &Settings::XRes, nullptr, 1, INT32_MAX, "a width of 1 or more"},
    {"FullScreen", &Settings::FullScreen, kYesNo, 0, 0, "YES, NO"},
    {"DoubleBuffer", &Settings::DoubleBuffer, kYesNo, 0, 0, "YES, NO"},
    {"Menu", &Settings::Menu, kYesNo, 0, 0, "YES, NO"},
};

const WordValue* WordFor(const KeyRule& rule, int32_t value) {
  for (const WordValue* w = rule.words; w->word != nullptr; ++w) {
    if (w->value == value) return w;
  }
  return nullptr;
}

// What the writer puts down for a member: its value where the reader takes it back, its
// default where not. Any value other than 0 of a yes/no member means yes to the program.
int32_t WrittenValue(const KeyRule& rule, int32_t value) {
  if (rule.words == kYesNo) return value != 0 ? 1 : 0;
  return rule.Takes(value) ? value : Settings{}.*rule.member;
}

const char* const kHeader =
    "# zoomscape.config usage info \n"
    "# \n"
    "# Speed        : [1,4] (default 1)\n"
    "# Rate         : [1,1000] (default 100)\n"
    "# Steer        : LINEAR, CURVED (default LINEAR)\n"
    "# Sync         : NONE, CLOCK, CHRONO, VBLANK (default CHRONO)\n"
    "# Filter       : NEAREST, LINEAR (default NEAREST)\n"
    "# Detail       : LOW, MEDIUM, HIGH (default LOW)\n"
    "# XRes         : 640, 800, 1024 (default 640)\n"
    "# FullScreen   : YES, NO (default YES)\n"
    "# DoubleBuffer : YES, NO (default YES)\n"
    "# Menu         : YES, NO (default YES)\n"
    "\n";

}  // namespace

bool KeyRule::Takes(int32_t value) const {
  if (words == nullptr) return value >= low && value <= high;
  return WordFor(*this, value) != nullptr;
}

std::string KeyRule::Text(int32_t value) const {
  const WordValue* w = words != nullptr ? WordFor(*this, value) : nullptr;
  return w != nullptr ? w->word : std::to_string(value);
}

const KeyRule* RuleFor(const char* key) {
  for (const KeyRule& rule : kRules) {
    if (std::strcmp(rule.key, key) == 0) return &rule;
  }
  return nullptr;
}

// Every value line holds the key left-aligned in a 13-character column, the value, one
// blank and the newline. The XRes line holds the window's width, or the member where
// the window has none the reader would take.
std::string ConfigText(const Settings& s, int clientWidth) {
  std::string text = kHeader;
  for (const KeyRule& rule : kRules) {
    int32_t value = s.*rule.member;
    if (rule.member == &Settings::XRes && rule.Takes(clientWidth)) value = clientWidth;
    char line[64];
    std::snprintf(line, sizeof line, "%-13s%s \n", rule.key,
                  rule.Text(WrittenValue(rule, value)).c_str());
    text += line;
  }
  return text;
}

// Only a plain file is read. A named pipe with no writer would block the start for good,
// and a device such as /dev/zero never ends; opening without blocking lets the type be
// checked before any read.
FILE* OpenPlainFile(const char* name) {
  const int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info {};
  FILE* file = nullptr;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) file = fdopen(fd, "r");
  if (file == nullptr) close(fd);
  return file;
}
