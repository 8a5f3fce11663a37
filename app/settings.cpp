// The settings file: a usage header of comment lines, then one "key value" line per
// member. Reading is forgiving (unknown keys and words change nothing); writing replaces
// the old file only once the new one is safely on disk.

#include "app/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/settings_io.h"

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

// Decimal as strtol reads it; a value beyond the 32-bit range gives the nearest end of it.
int32_t DecimalValue(const char* word) {
  const long value = std::strtol(word, nullptr, 10);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

bool Is(const char* word, const char* text) { return std::strcmp(word, text) == 0; }

int32_t YesNoValue(const char* word) { return Is(word, "NO") ? 0 : 1; }

int32_t SyncValue(const char* word) {
  if (Is(word, "CHRONO")) return 2;
  if (Is(word, "CLOCK")) return 1;
  if (Is(word, "VBLANK")) return 3;
  return 0;
}

int32_t DetailValue(const char* word) {
  if (Is(word, "MEDIUM")) return 1;
  if (Is(word, "HIGH")) return 2;
  return 0;
}

// Sets the member named by key from the value word; an unknown key changes nothing.
void Apply(Settings& s, const char* key, const char* value) {
  if (Is(key, "Speed")) s.Speed = DecimalValue(value);
  else if (Is(key, "Rate")) s.Rate = DecimalValue(value);
  else if (Is(key, "Steer")) s.Steer = Is(value, "CURVED") ? 2 : 1;
  else if (Is(key, "Sync")) s.Sync = SyncValue(value);
  else if (Is(key, "Filter")) s.Filter = Is(value, "LINEAR") ? 2 : 1;
  else if (Is(key, "Detail")) s.Detail = DetailValue(value);
  else if (Is(key, "XRes")) s.XRes = DecimalValue(value);
  else if (Is(key, "FullScreen")) s.FullScreen = YesNoValue(value);
  else if (Is(key, "DoubleBuffer")) s.DoubleBuffer = YesNoValue(value);
  else if (Is(key, "Menu")) s.Menu = YesNoValue(value);
}

// One line (or one piece of a long line). Only a "#" in the very first column makes a
// comment. A key with no value word after it changes nothing: there is no word to read
// the member from, and keeping the value it had is the one safe choice.
void HandleLine(Settings& s, const char* line) {
  if (line[0] == '#') return;
  char key[kWordCapacity];
  char value[kWordCapacity];
  const char* rest = NextWord(line, key);
  if (rest == nullptr) return;
  if (NextWord(rest, value) == nullptr) return;
  Apply(s, key, value);
}

const char* SteerWord(int32_t v) { return v == 1 ? "LINEAR" : "CURVED"; }
const char* FilterWord(int32_t v) { return v == 1 ? "NEAREST" : "LINEAR"; }
const char* YesNoWord(int32_t v) { return v != 0 ? "YES" : "NO"; }

// A value no word stands for is written as the word that any unknown word reads back
// as, so every value line keeps a value word.
const char* SyncWord(int32_t v) {
  switch (v) {
    case 1: return "CLOCK";
    case 2: return "CHRONO";
    case 3: return "VBLANK";
    default: return "NONE";
  }
}

const char* DetailWord(int32_t v) {
  switch (v) {
    case 1: return "MEDIUM";
    case 2: return "HIGH";
    default: return "LOW";
  }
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

void AppendLine(std::string& text, const char* format, int32_t number) {
  char line[64];
  std::snprintf(line, sizeof line, format, static_cast<int>(number));
  text += line;
}

void AppendLine(std::string& text, const char* format, const char* word) {
  char line[64];
  std::snprintf(line, sizeof line, format, word);
  text += line;
}

std::string ConfigText(const Settings& s, int clientWidth) {
  std::string text = kHeader;
  AppendLine(text, "Speed        %d \n", s.Speed);
  AppendLine(text, "Rate         %d \n", s.Rate);
  AppendLine(text, "Steer        %s \n", SteerWord(s.Steer));
  AppendLine(text, "Sync         %s \n", SyncWord(s.Sync));
  AppendLine(text, "Filter       %s \n", FilterWord(s.Filter));
  AppendLine(text, "Detail       %s \n", DetailWord(s.Detail));
  AppendLine(text, "XRes         %d \n", clientWidth);
  AppendLine(text, "FullScreen   %s \n", YesNoWord(s.FullScreen));
  AppendLine(text, "DoubleBuffer %s \n", YesNoWord(s.DoubleBuffer));
  AppendLine(text, "Menu         %s \n", YesNoWord(s.Menu));
  return text;
}

// The new file gets the old one's permissions, or the usual ones for a new file.
mode_t ModeFor(const char* name) {
  struct stat old {};
  if (stat(name, &old) == 0 && S_ISREG(old.st_mode)) return old.st_mode & 07777;
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// After the rename, the folder's entry is made durable too; failing that is not an error,
// the file itself is complete either way.
void SyncFolderOf(const std::string& name) {
  const size_t slash = name.find_last_of('/');
  const std::string folder =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : name.substr(0, slash));
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// Writes text into stream and makes it durable; the stream is closed whatever happens.
bool WriteAndClose(const ConfigFileOps& ops, const std::string& text, FILE* stream) {
  bool ok = ops.write(text.data(), text.size(), stream) == text.size();
  ok = ok && ops.flush(stream) == 0;
  ok = ok && ops.sync(fileno(stream)) == 0;
  const bool closed = ops.close(stream) == 0;
  return ok && closed;
}

size_t SystemWrite(const void* data, size_t size, FILE* stream) {
  return std::fwrite(data, 1, size, stream);
}
int SystemFlush(FILE* stream) { return std::fflush(stream); }
int SystemSync(int fd) { return fsync(fd); }
int SystemClose(FILE* stream) { return std::fclose(stream); }
int SystemRename(const char* from, const char* to) { return std::rename(from, to); }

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

// Only a plain file is read. A named pipe with no writer would block the start for good,
// and a device such as /dev/zero never ends; opening without blocking lets the type be
// checked before any read.
static FILE* OpenPlainFile(const char* name) {
  const int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info {};
  FILE* file = nullptr;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) file = fdopen(fd, "r");
  if (file == nullptr) close(fd);
  return file;
}

bool ReadConfig(Settings& s, const char* name) {
  FILE* file = OpenPlainFile(name);
  if (file == nullptr) return false;
  char line[kLineCapacity];
  while (ReadLine(line, kLineCapacity, file) > 0) HandleLine(s, line);
  const bool readAll = std::ferror(file) == 0;
  std::fclose(file);
  return readAll;
}

const ConfigFileOps& SystemConfigFileOps() {
  static const ConfigFileOps ops{SystemWrite, SystemFlush, SystemSync, SystemClose,
                                 SystemRename};
  return ops;
}

bool WriteConfigWith(const ConfigFileOps& ops, const Settings& s, int clientWidth,
                     const char* name) {
  const std::string text = ConfigText(s, clientWidth);
  std::string temp = std::string(name) + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) return false;
  fchmod(fd, ModeFor(name));
  FILE* stream = fdopen(fd, "w");
  if (stream == nullptr) {
    close(fd);
    unlink(temp.c_str());
    return false;
  }
  if (!WriteAndClose(ops, text, stream) || ops.rename(temp.c_str(), name) != 0) {
    unlink(temp.c_str());
    return false;
  }
  SyncFolderOf(name);
  return true;
}

bool WriteConfig(const Settings& s, int clientWidth, const char* name) {
  return WriteConfigWith(SystemConfigFileOps(), s, clientWidth, name);
}
