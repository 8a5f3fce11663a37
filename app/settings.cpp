// The settings file: a usage header of comment lines, then one "key value" line per
// member. The reader takes every line by its key's rule: a number as strtol reads it, a
// word by its key's table, with one value for any word the table lacks. Nothing in the
// file is an error; a key it does not know, or a line without words, changes nothing.

#include "app/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/settings_rules.h"
#include "zoom/choices.h"

namespace {

// A line is read in pieces of at most this many characters, each handled on its own.
constexpr int kLineCapacity = 128;
// Room of each word; a longer word is cut to its first 63 characters.
constexpr int kWordCapacity = 64;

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

// One line (or one piece of a long line). Only a "#" in the very first column makes a
// comment; the third word and anything after it are ignored. A key with no value word
// after it changes nothing: there is no word to read the member from, and keeping the
// value it had is the one safe choice.
void HandleLine(Settings& s, const char* line) {
  if (line[0] == '#') return;
  char key[kWordCapacity];
  char value[kWordCapacity];
  const char* rest = NextWord(line, key);
  if (rest == nullptr) return;
  const KeyRule* rule = RuleFor(key);
  if (rule == nullptr || NextWord(rest, value) == nullptr) return;
  s.*rule->member = rule->Read(value);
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

bool ReadConfig(Settings& s, const char* name) {
  FILE* file = OpenPlainFile(name);
  if (file == nullptr) return false;
  char line[kLineCapacity];
  while (ReadLine(line, kLineCapacity, file) != 0) HandleLine(s, line);
  const bool readAll = std::ferror(file) == 0;
  std::fclose(file);
  return readAll;
}

namespace {

// In member order, the order of the file's value lines. Numbers are taken as they stand:
// the zoom engine clamps the speed and ignores a rate that is not above 0, and any width
// other than 800 and 1024 opens the 640 x 480 window. The writer's word for a value
// without one of its own: a pacing or a detail no command sets is written as the word the
// reader turns any other word into.
const KeyRule kRules[] = {
    {"Speed", &Settings::Speed, nullptr, 0, nullptr},
    {"Rate", &Settings::Rate, nullptr, 0, nullptr},
    {"Steer", &Settings::Steer, &kSteerTable, ValueOf(SteerMode::LINEAR), kSteerChoices[1].config},
    {"Sync", &Settings::Sync, &kSyncTable, ValueOf(SyncMode::NONE), kSyncChoices[0].config},
    {"Filter", &Settings::Filter, &kFilterTable, ValueOf(FilterMode::NEAREST),
     kFilterChoices[1].config},
    {"Detail", &Settings::Detail, &kDetailTable, ValueOf(DetailLevel::LOW),
     kDetailChoices[0].config},
    {"XRes", &Settings::XRes, nullptr, 0, nullptr},
    {"FullScreen", &Settings::FullScreen, &kYesNoTable, 1, kYesNoChoices[0].config},
    {"DoubleBuffer", &Settings::DoubleBuffer, &kYesNoTable, 1, kYesNoChoices[0].config},
    {"Menu", &Settings::Menu, &kYesNoTable, 1, kYesNoChoices[0].config},
};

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

// Numbers as strtol reads them; a number beyond the 32 bits of the member gives the
// nearest 32-bit value, as strtol does where its long is 32 bits wide.
int32_t KeyRule::Read(const char* word) const {
  if (words == nullptr) return static_cast<int32_t>(ReadLeadingNumber(word, INT32_MIN, INT32_MAX));
  const Choice* choice = words->Find(&Choice::config, word);
  return choice != nullptr ? choice->value : otherValue;
}

std::string KeyRule::Text(int32_t value) const {
  if (words == nullptr) return std::to_string(value);
  const Choice* choice = words->Find(value);
  return choice != nullptr ? choice->config : otherWord;
}

const KeyRule* RuleFor(const char* key) {
  for (const KeyRule& rule : kRules) {
    if (std::strcmp(rule.key, key) == 0) return &rule;
  }
  return nullptr;
}

// Every value line holds the key left-aligned in a 13-character column, the value, one
// blank and the newline. The XRes line holds the window's width, not the member.
std::string ConfigText(const Settings& s, int clientWidth) {
  std::string text = kHeader;
  for (const KeyRule& rule : kRules) {
    const int32_t value = rule.member == &Settings::XRes ? clientWidth : s.*rule.member;
    char line[64];
    std::snprintf(line, sizeof line, "%-13s%s \n", rule.key, rule.Text(value).c_str());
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
