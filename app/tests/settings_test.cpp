// The settings file: reading every kind of line, the written file's exact text, reading
// it back, and replacing the old file only when the new one is complete.

#include <dirent.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/settings.h"
#include "app/settings_io.h"

namespace {

// Gives the text for failure messages, and DefaultsAreWindowed640ClockAt60Speed2 compares it
// literally. A member added to Settings therefore has to be added here and in that expected
// string, or a mismatch in it would print two identical records.
std::string Describe(const Settings& s) {
  std::ostringstream out;
  out << "{Speed " << s.Speed << ", Rate " << s.Rate << ", Steer " << s.Steer << ", Sync "
      << s.Sync << ", Filter " << s.Filter << ", Detail " << s.Detail << ", XRes " << s.XRes
      << ", FullScreen " << s.FullScreen << ", DoubleBuffer " << s.DoubleBuffer << ", Menu "
      << s.Menu << "}";
  return out.str();
}

// A fresh folder per test, removed with everything in it.
class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* base = std::getenv("TMPDIR");
    // TMPDIR unset and TMPDIR set to an empty string both fall back to /tmp. The six X's must end
    // the name, because mkdtemp overwrites them in place.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/zs-settings-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr) << "mkdtemp: " << std::strerror(errno);
    // Set only once mkdtemp has succeeded. After a failure dir stays empty and TearDown has
    // nothing to remove.
    dir = pattern;
    path = dir + "/zoomscape.config";
  }
  void TearDown() override {
    if (!dir.empty()) std::system(("rm -rf '" + dir + "'").c_str());
  }

  // Replaces any earlier content, since ofstream truncates. The stream is closed on return, so the
  // text is in the file before the next call reads it.
  static void Put(const std::string& name, const std::string& text) {
    std::ofstream out(name, std::ios::binary);
    out << text;
  }
  // A file that cannot be opened reads as "", the same as an empty one, so an expectation of
  // absence needs Entries or Inode instead.
  static std::string Get(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Lists hidden names too, so a temporary file left behind by a save shows up. The order is
  // whatever readdir gives; a caller expecting more than one name has to sort.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return names;
    while (dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    closedir(d);
    return names;
  }
  // Reads text as the settings file over the defaults.
  Settings Read(const std::string& text) {
    Put(path, text);
    Settings s;
    EXPECT_TRUE(ReadConfig(s, path.c_str()));
    return s;
  }

  std::string dir;
  std::string path;
};

// The exact bytes of a saved Settings{} at width 640: twelve comment lines, an empty line and ten
// value lines. Each value line ends in a blank before its newline, which editors that strip
// trailing blanks would break.
const char kDefaultFile[] =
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
    "\n"
    "Speed        2 \n"
    "Rate         60 \n"
    "Steer        LINEAR \n"
    "Sync         CLOCK \n"
    "Filter       NEAREST \n"
    "Detail       LOW \n"
    "XRes         640 \n"
    "FullScreen   NO \n"
    "DoubleBuffer YES \n"
    "Menu         YES \n";

TEST(SettingsRecord, DefaultsAreWindowed640ClockAt60Speed2) {
  const Settings s;
  EXPECT_EQ(Describe(s), "{Speed 2, Rate 60, Steer 1, Sync 1, Filter 1, Detail 0, XRes 640, "
                         "FullScreen 0, DoubleBuffer 1, Menu 1}");
}

TEST_F(SettingsFile, MissingFileReturnsFalseAndLeavesTheRecordUntouched) {
  // Each member differs from its default, so a reader that reset the record before failing would
  // be caught as well as one that changed a single member.
  Settings s{.Speed = 4, .Rate = 7, .Steer = 2, .Sync = 3, .Filter = 2, .Detail = 2,
             .XRes = 1024, .FullScreen = 1, .DoubleBuffer = 0, .Menu = 0};
  const Settings before = s;
  EXPECT_FALSE(ReadConfig(s, (dir + "/absent.config").c_str()));
  EXPECT_EQ(s, before) << Describe(s);
  // Opening a folder for reading can succeed on Linux, with the error coming only at the first
  // read. Success in opening is therefore not enough for ReadConfig to return true.
  ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
  EXPECT_FALSE(ReadConfig(s, path.c_str())) << "a folder opens but cannot be read";
  EXPECT_EQ(s, before) << Describe(s);
}

// expected is the whole record, written as the defaults plus the members named, so a case also
// fails when a line changes a member it should leave alone. text is a std::string because one case
// holds a NUL byte.
struct ReadCase {
  const char* what;
  std::string text;
  Settings expected;
};

// Pads with blanks to an exact length, so that the text appended next starts at a chosen offset of
// the line. resize would cut a start longer than length.
std::string Padded(const std::string& start, size_t length) {
  std::string line = start;
  line.resize(length, ' ');
  return line;
}

// Every line of the file by its key's rule: the words each key knows, the one value it
// gives any other word, numbers as strtol reads them and unchecked, the last line of a key
// winning, comments only with "#" in the first column.
std::vector<ReadCase> ReadCases() {
  // After "Speed " the first piece of 127 characters has room for 121 of these digits. The word is
  // cut to 63, still far beyond 32 bits, so Speed becomes INT32_MAX. The later pieces start with
  // digits, which match no key.
  const std::string word1000(1000, '7');
  // Several cases first set a member away from its default and then give the odd word: "Steer
  // CURVED" then "Steer curved" must end at 1, which ignoring the second line would not give. For
  // the word limit, 62 zeros and a 3 make 63 characters and read as 3; with 63 zeros the 3 is the
  // 64th character and is dropped, leaving 0. The NUL case passes its length, 16, because building
  // the string from the literal alone would stop at the NUL.
  return {
      {"empty file", "", Settings{}},
      {"FullScreen no in lower case turns fullscreen on", "FullScreen no\n",
       Settings{.FullScreen = 1}},
      {"only the exact NO turns a yes/no key off", "FullScreen YES\nFullScreen NO\n", Settings{}},
      {"any other word is yes", "FullScreen 0\nDoubleBuffer NO\nDoubleBuffer off\nMenu NO\nMenu no\n",
       Settings{.FullScreen = 1}},
      {"NO for the menu and buffering", "Menu NO\nDoubleBuffer NO\n",
       Settings{.DoubleBuffer = 0, .Menu = 0}},
      {"Steer curved in lower case gives LINEAR", "Steer CURVED\nSteer curved\n", Settings{}},
      {"Steer CURVED", "Steer CURVED\n", Settings{.Steer = 2}},
      {"Sync none in lower case gives 0", "Sync none\n", Settings{.Sync = 0}},
      {"Sync NONE gives 0", "Sync NONE\n", Settings{.Sync = 0}},
      {"Sync of any other word gives 0", "Sync BOGUS\n", Settings{.Sync = 0}},
      {"Sync CLOCK, CHRONO and VBLANK", "Sync CHRONO\nFilter LINEAR\n", Settings{.Sync = 2, .Filter = 2}},
      {"Sync VBLANK after CLOCK", "Sync CLOCK\nSync VBLANK\n", Settings{.Sync = 3}},
      {"Filter linear in lower case gives NEAREST", "Filter LINEAR\nFilter linear\n", Settings{}},
      {"Detail of any other word gives LOW", "Detail HIGH\nDetail high\n", Settings{}},
      {"Speed 9 stays 9", "Speed 9\n", Settings{.Speed = 9}},
      {"Speed 0, negative and huge are kept", "Speed 0\nRate -5\nXRes 99999\n",
       Settings{.Speed = 0, .Rate = -5, .XRes = 99999}},
      {"Rate 0 is stored as 0", "Rate 0\n", Settings{.Rate = 0}},
      {"XRes 700 is stored as 700", "XRes 700\n", Settings{.XRes = 700}},
      {"decimal as strtol reads it: a sign, digits up to the first other character, none 0",
       "Speed +3\nRate 99x\nXRes abc\n", Settings{.Speed = 3, .Rate = 99, .XRes = 0}},
      {"a minus sign and digits with text after them", "XRes -2x\nDetail MEDIUM\n",
       Settings{.Detail = 1, .XRes = -2}},
      {"beyond 32 bits: the nearest 32-bit value",
       "Speed 99999999999999999999\nRate -2147483649\nXRes 2147483648\n",
       Settings{.Speed = INT32_MAX, .Rate = INT32_MIN, .XRes = INT32_MAX}},
      {"the ends of the 32-bit range", "Speed -2147483648\nXRes 2147483647\n",
       Settings{.Speed = INT32_MIN, .XRes = INT32_MAX}},
      {"a comment: # in the first column", "#Speed 3\n", Settings{}},
      {"a blank before the # makes a key #Speed, which changes nothing", " #Speed 3\n", Settings{}},
      {"keys are case-sensitive", "speed 3\nDETAIL HIGH\nsync NONE\n", Settings{}},
      {"the later of two Detail lines wins", "Detail HIGH\nDetail MEDIUM\n", Settings{.Detail = 1}},
      {"Detail MEDIUM with more words sets 1", "Detail MEDIUM HIGH LOW more words\n",
       Settings{.Detail = 1}},
      {"keys not in the file keep their values", "Menu NO\n", Settings{.Menu = 0}},
      {"tabs, carriage returns and no final newline", "Speed\t3\r\nDetail HIGH\r\nRate 99",
       Settings{.Speed = 3, .Rate = 99, .Detail = 2}},
      {"a 200-character line is a piece of 127 and one of 73 with the newline",
       Padded("Rate 5", 127) + Padded("Speed 7", 73) + "\n", Settings{.Speed = 7, .Rate = 5}},
      {"the second piece of a long line can be a comment",
       Padded("Rate 5", 127) + "#Speed 4\n", Settings{.Rate = 5}},
      {"a key without a value changes nothing", "Speed\nMenu   \nFullScreen\t\n", Settings{}},
      {"a NUL byte ends the line's text", std::string("Spe\0ed 3\nRate 7\n", 16), Settings{.Rate = 7}},
      {"a word of 63 characters is whole", "Speed " + std::string(62, '0') + "3\n",
       Settings{.Speed = 3}},
      {"a longer word keeps its first 63 characters",
       "Speed " + std::string(63, '0') + "3\n", Settings{.Speed = 0}},
      {"a word of 1000 characters: its pieces after the first are lines of their own",
       "Speed " + word1000 + "\n", Settings{.Speed = INT32_MAX}},
  };
}

// Read starts from a new default record and overwrites the file for each case, so the cases do not
// depend on their order. EXPECT lets the remaining cases run after one fails.
TEST_F(SettingsFile, EachLineSetsItsMemberByItsKeysRule) {
  for (const ReadCase& c : ReadCases()) {
    const Settings got = Read(c.text);
    EXPECT_EQ(got, c.expected) << c.what << "\n  expected " << Describe(c.expected)
                               << "\n  got      " << Describe(got);
  }
}

TEST(SettingsReadLine, LongLineComesInPiecesOfCapacityMinusOne) {
  const std::string line = std::string(200, 'a') + "\n";
  // fmemopen takes a non-const pointer, hence the cast; a stream opened with "r" does not write to
  // the string.
  FILE* stream = fmemopen(const_cast<char*>(line.data()), line.size(), "r");
  ASSERT_NE(stream, nullptr);
  char buffer[128];
  std::vector<int> lengths;
  // A return of 0 means the end of the stream and ends the loop. Other returns count the
  // characters stored without the terminator, which the strlen comparison confirms for each piece.
  while (int n = ReadLine(buffer, sizeof buffer, stream)) {
    lengths.push_back(n);
    EXPECT_EQ(std::strlen(buffer), static_cast<size_t>(n));
  }
  std::fclose(stream);
  // The line is 201 characters with its newline. A buffer of 128 holds 127 and the terminator, so
  // 127 come first and 201 - 127 = 74 second.
  EXPECT_EQ(lengths, (std::vector<int>{127, 74}));
  // The call that returned 0 must also have emptied the buffer, or the last piece would still be
  // in it.
  EXPECT_STREQ(buffer, "");
}

TEST(SettingsReadLine, StopsAfterTheNewlineAndTerminates) {
  char text[] = "ab\ncd";
  // The size 5 leaves out the literal's own NUL, which would otherwise be read as a third
  // character after "cd".
  FILE* stream = fmemopen(text, 5, "r");
  ASSERT_NE(stream, nullptr);
  char buffer[8];
  // Filled with a byte that is not NUL, so the terminators found below can only have been written
  // by ReadLine.
  std::memset(buffer, 'z', sizeof buffer);
  EXPECT_EQ(ReadLine(buffer, sizeof buffer, stream), 3);
  EXPECT_STREQ(buffer, "ab\n");
  EXPECT_EQ(ReadLine(buffer, sizeof buffer, stream), 2);
  EXPECT_STREQ(buffer, "cd");
  EXPECT_EQ(ReadLine(buffer, sizeof buffer, stream), 0);
  std::fclose(stream);
}

TEST_F(SettingsFile, SavedFileIsTheHeaderAndTenValueLines) {
  // The second argument is the width written on the XRes line; the record's own XRes is not what
  // gets saved. 640 matches the default, so the two agree here.
  ASSERT_TRUE(WriteConfig(Settings{}, 640, path.c_str()));
  const std::string text = Get(path);
  EXPECT_EQ(text, kDefaultFile);
  int lines = 0;
  for (char c : text) lines += c == '\n';
  EXPECT_EQ(lines, 23);
  EXPECT_EQ(text.substr(0, text.find('\n') + 1), "# zoomscape.config usage info \n");
}

TEST_F(SettingsFile, SavedFileReadsBackIntoTheSameValues) {
  // The second record differs from the starting values of got in all ten members, so each key has
  // to be both written and read. The last two hold numbers outside the ranges in the header, which
  // must survive the round trip unclamped.
  const Settings records[] = {
      Settings{},
      Settings{.Speed = 4, .Rate = 120, .Steer = 2, .Sync = 3, .Filter = 2, .Detail = 2,
               .XRes = 1024, .FullScreen = 1, .DoubleBuffer = 0, .Menu = 0},
      Settings{.Speed = 1, .Rate = 1, .Sync = 0, .Detail = 1, .XRes = 800},
      Settings{.Speed = 9, .Rate = 0, .Sync = 2, .XRes = 700},
      Settings{.Speed = INT32_MIN, .Rate = INT32_MAX, .XRes = -3},
  };
  for (const Settings& written : records) {
    ASSERT_TRUE(WriteConfig(written, written.XRes, path.c_str()));
    // Rate 2 and XRes 1 occur in none of the records, so these two cannot match unless they are
    // read from the file.
    Settings got{.Speed = 2, .Rate = 2, .Steer = 1, .Sync = 1, .Filter = 1, .Detail = 0,
                 .XRes = 1, .FullScreen = 0, .DoubleBuffer = 1, .Menu = 1};
    ASSERT_TRUE(ReadConfig(got, path.c_str()));
    EXPECT_EQ(got, written) << "expected " << Describe(written) << "\n  got " << Describe(got);
  }
}

// The record as it is: numbers unchecked, each word member by the writer's own rule.
TEST_F(SettingsFile, TheRecordIsSavedAsItIs) {
  // Values that no word stands for, so the record does not survive being read back: Steer 7 is
  // saved as CURVED and would return as 2, Sync 4 is saved as NONE and would return as 0.
  const Settings odd{.Speed = 9, .Rate = 0, .Steer = 7, .Sync = 4, .Filter = 0, .Detail = -1,
                     .XRes = -5, .FullScreen = 5, .DoubleBuffer = 0, .Menu = -2};
  ASSERT_TRUE(WriteConfig(odd, 900, path.c_str()));
  const std::string text = Get(path);
  // The first empty line is the one between the header and the values; adding 2 skips both
  // newlines and starts at "Speed".
  const std::string values = text.substr(text.find("\n\n") + 2);
  EXPECT_EQ(values,
            "Speed        9 \n"
            "Rate         0 \n"
            "Steer        CURVED \n"    // LINEAR for 1 only
            "Sync         NONE \n"      // no command sets 4; the reader's word for any other
            "Filter       LINEAR \n"    // NEAREST for 1 only
            "Detail       LOW \n"       // as for pacing
            "XRes         900 \n"       // the window's width
            "FullScreen   YES \n"       // YES for anything but 0
            "DoubleBuffer NO \n"
            "Menu         YES \n");
}

TEST_F(SettingsFile, XResLineHoldsTheWindowsWidthNotTheMember) {
  ASSERT_TRUE(WriteConfig(Settings{.XRes = 640}, 900, path.c_str()));
  // The leading newline ties the match to the start of a line, so the header's "# XRes" line
  // cannot satisfy it.
  EXPECT_NE(Get(path).find("\nXRes         900 \n"), std::string::npos) << Get(path);
  Settings got;
  ASSERT_TRUE(ReadConfig(got, path.c_str()));
  EXPECT_EQ(got.XRes, 900);
}

TEST_F(SettingsFile, ReplacesTheOldFileAndLeavesNothingElse) {
  Put(path, "Speed 4\n");
  // Set with chmod because that ignores the umask. 0640 also differs from the 0644 that a new file
  // gets under the common umask 022, so a save that did not carry the mode over would be noticed.
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  ASSERT_TRUE(WriteConfig(Settings{}, 640, path.c_str()));
  EXPECT_EQ(Get(path), kDefaultFile);
  EXPECT_EQ(Entries(), std::vector<std::string>{"zoomscape.config"});
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u) << "the old file's permissions are kept";
}

// Ways to make the write fail that work for root too, where permissions do not count.
TEST_F(SettingsFile, UncreatableFileReturnsFalseAndLeavesTheFolderAsItWas) {
  // A plain file used as a folder makes any path below it fail with "not a directory", for root as
  // well.
  const std::string notAFolder = dir + "/plain";
  Put(notAFolder, "old");
  EXPECT_FALSE(WriteConfig(Settings{}, 640, (notAFolder + "/zoomscape.config").c_str()));
  EXPECT_FALSE(WriteConfig(Settings{}, 640, (dir + "/missing/zoomscape.config").c_str()));
  ASSERT_EQ(mkdir(path.c_str(), 0755), 0);  // the config's name taken by a folder
  EXPECT_FALSE(WriteConfig(Settings{}, 640, path.c_str()));
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(Get(notAFolder), "old");
  std::vector<std::string> entries = Entries();
  std::sort(entries.begin(), entries.end());
  // The two names that were there before, and nothing else: none of the three failed saves may
  // leave a temporary file.
  EXPECT_EQ(entries, (std::vector<std::string>{"plain", "zoomscape.config"}));
}

// A file-size limit makes the kernel refuse the data as a full disk would, for root as
// well. It is set in a child process so that the rest of the tests are not limited.
TEST_F(SettingsFile, FullDiskKeepsTheOldFile) {
  const std::string old = "Speed 4\nDetail HIGH\n";
  Put(path, old);
  // Expectations that fail in the child would not reach the parent's test result, so the child
  // reports through its exit code. It leaves with _exit, which skips the exit handlers and stream
  // buffers it copied from the test program.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The default action of SIGXFSZ ends the process. Ignored, it lets the write fail with EFBIG,
    // which is the "File too large" expected below.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    // More than the old file's 20 bytes and far less than the new file needs, so the write breaks
    // off part of the way through.
    limit.rlim_cur = 100;
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
    std::string reason;
    if (WriteConfig(Settings{}, 640, path.c_str(), &reason)) _exit(1);
    _exit(reason == "cannot write " + path + ": File too large" ? 0 : 3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: WriteConfig said true, 2: no limit, 3: other reason";
  EXPECT_EQ(Get(path), old);
  EXPECT_EQ(Entries(), std::vector<std::string>{"zoomscape.config"});
}

// Each step of writing the file failing in turn.
int failing = -1;
// Selected by failing, an index in the order of the ConfigFileOps members, with -1 for no failure.
// It is a global because plain functions carry no state of their own. This one reports half the
// size and writes nothing, as a short write would.
size_t WriteShort(const void* data, size_t size, FILE* f) {
  return failing == 0 ? size / 2 : SystemConfigFileOps().write(data, size, f);
}
int Flush(FILE* f) {
  // The real flush runs before the failure is reported, so the new data may already be in the file
  // when the caller has to give it up.
  const int flushed = SystemConfigFileOps().flush(f);
  return failing == 1 ? -1 : flushed;
}
int Sync(int fd) { return failing == 2 ? -1 : SystemConfigFileOps().sync(fd); }
int Close(FILE* f) {
  // The stream really is closed even when failure is reported, so the failing run does not leak
  // it.
  const int closed = SystemConfigFileOps().close(f);
  return failing == 3 ? -1 : closed;
}
int Rename(const char* from, const char* to) {
  // A rename chosen to fail must not happen at all, since it would put the new file in the old
  // one's place.
  return failing == 4 ? -1 : SystemConfigFileOps().rename(from, to);
}

TEST_F(SettingsFile, AnyFailingStepKeepsTheOldFile) {
  // The order here, in steps and in reasons must be the same, as failing indexes all three.
  const ConfigFileOps ops{WriteShort, Flush, Sync, Close, Rename};
  const char* steps[] = {"write", "flush", "sync", "close", "rename"};
  const std::string old = "Speed 4\n";
  Put(path, old);
  // The failing functions set no errno of their own, yet a reason with "Input/output error" is
  // expected, so a failure without a cause still needs a text. Only the rename speaks of
  // replacing, as the new file is complete by then.
  const std::string reasons[] = {
      "cannot write " + path + ": Input/output error",
      "cannot write " + path + ": Input/output error",
      "cannot write " + path + ": Input/output error",
      "cannot write " + path + ": Input/output error",
      "cannot replace " + path + ": Input/output error",
  };
  for (failing = 0; failing < 5; ++failing) {
    std::string reason;
    EXPECT_FALSE(WriteConfigWith(ops, Settings{}, 640, path.c_str(), &reason)) << steps[failing];
    EXPECT_EQ(reason, reasons[failing]) << steps[failing];
    EXPECT_EQ(Get(path), old) << steps[failing];
    EXPECT_EQ(Entries(), std::vector<std::string>{"zoomscape.config"}) << steps[failing];
  }
  // The same functions must succeed with no step chosen, which ties the failures above to the
  // chosen step. It also leaves the global at its resting value.
  failing = -1;
  EXPECT_TRUE(WriteConfigWith(ops, Settings{}, 640, path.c_str()));
  EXPECT_EQ(Get(path), kDefaultFile);
}


// --- saving as a user who is not root ------------------------------------------------
// Root may write any file and any folder, whatever their modes, so these run the save in
// a child process as nobody when the tests run as root, and as the user otherwise.

class SaveAsUser : public SettingsFile {
 public:
  // The helpers of this fixture are public because the lambdas in the case tables call them
  // through a SaveAsUser reference from outside the class.
  void SetUp() override {
    SettingsFile::SetUp();
    if (geteuid() == 0) {
      const passwd* user = getpwnam("nobody");
      // Skipping in SetUp also skips the test's body, so nothing runs with uid and gid still 0.
      if (user == nullptr) GTEST_SKIP() << "no user nobody to run as";
      uid = user->pw_uid;
      gid = user->pw_gid;
    } else {
      uid = geteuid();
      gid = getegid();
    }
    // mkdtemp makes the folder with mode 0700 for the user running the tests. When that is root,
    // nobody could not enter it without this change.
    Own(dir, 0755);
  }
  void TearDown() override {
    // The user's own folders may have been left without write permission.
    std::system(("chmod -R u+rwx '" + dir + "' 2>/dev/null").c_str());
    // Must come after the chmod: a user who is not root cannot remove entries from a folder left
    // at 0555 or 0, and the folder would stay behind.
    SettingsFile::TearDown();
  }

  // Not for links: lchown acts on the link itself, but chmod follows it to the target. A failed
  // ASSERT returns from this helper only; the calling test goes on and is reported as failed.
  void Own(const std::string& name, mode_t mode) {
    ASSERT_EQ(lchown(name.c_str(), uid, gid), 0) << name << ": " << std::strerror(errno);
    ASSERT_EQ(chmod(name.c_str(), mode), 0) << name << ": " << std::strerror(errno);
  }
  // Given without write permission, the folder has to stay empty when the tests do not run as
  // root. To fill it, make it 0755, add the files, then call Own with the final mode.
  void Folder(const std::string& name, mode_t mode) {
    ASSERT_EQ(mkdir(name.c_str(), 0755), 0) << name << ": " << std::strerror(errno);
    Own(name, mode);
  }
  void File(const std::string& name, const std::string& text, mode_t mode) {
    // Written before the mode is set, because a user who is not root could not open a 0444 file
    // for writing.
    Put(name, text);
    Own(name, mode);
  }
  // The arguments are in the opposite order to symlink's. The text in to is stored as it is and
  // need not lead to anything yet; a relative one counts from the link's own folder.
  void Link(const std::string& name, const std::string& to) {
    ASSERT_EQ(symlink(to.c_str(), name.c_str()), 0) << name << ": " << std::strerror(errno);
    ASSERT_EQ(lchown(name.c_str(), uid, gid), 0);
  }

  // WriteConfig of the default record in a child running as the user, with an optional
  // file-size limit. True when it saved; the reason it gave comes back in *reason.
  bool Save(const std::string& name, std::string* reason, rlim_t sizeLimit = RLIM_INFINITY) {
    // Carries the reason back from the child, whose strings the parent cannot see. The exit code
    // carries the outcome: 0 saved, 1 refused, 2 could not run the save.
    int channel[2];
    if (pipe(channel) != 0) return false;
    const pid_t child = fork();
    if (child == 0) {
      close(channel[0]);
      // The order matters: once setuid has given up root, the groups can no longer be changed. The
      // extra groups are cleared first so that none of root's can grant access to a file.
      if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0))
        _exit(2);
      signal(SIGXFSZ, SIG_IGN);
      rlimit limit{sizeLimit, sizeLimit};
      if (sizeLimit != RLIM_INFINITY && setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
      std::string why;
      const bool saved = WriteConfig(Settings{}, 640, name.c_str(), &why);
      if (write(channel[1], why.data(), why.size()) < 0) _exit(2);
      _exit(saved ? 0 : 1);
    }
    // While the parent held its own copy of the writing end, read would not report the end of the
    // data and the loop below would hang.
    close(channel[1]);
    reason->clear();
    char buffer[512];
    // Reads to the end before waiting. Waiting first could block both processes if the reason
    // filled the pipe.
    for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;) reason->append(buffer, n);
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // Separates a save that was refused from a child that never got to try; both return false, but
    // the second also fails the test.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) < 2) << "the child could not run";
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  // Everything under a folder: names, kinds, modes, link texts and file contents.
  static std::string Snapshot(const std::string& folder) {
    std::string all;
    DIR* d = opendir(folder.c_str());
    if (d == nullptr) return "(unreadable)";
    std::vector<std::string> names;
    while (dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    closedir(d);
    // readdir promises no order, so without sorting two snapshots of the same folder could differ.
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) {
      const std::string full = folder + "/" + n;
      struct stat st {};
      // lstat describes a link itself. stat would follow it, fail on a loop, and hide a link that
      // had been replaced by a plain file.
      lstat(full.c_str(), &st);
      char mode[16];
      std::snprintf(mode, sizeof mode, " %04o ", static_cast<unsigned>(st.st_mode & 07777));
      all += n + mode;
      if (S_ISLNK(st.st_mode)) {
        // readlink adds no terminator; the zeroed array and the byte held back provide one.
        char to[512] = {};
        readlink(full.c_str(), to, sizeof to - 1);
        all += std::string("-> ") + to + "\n";
      } else if (S_ISDIR(st.st_mode)) {
        all += "{\n" + Snapshot(full) + "}\n";
      } else {
        all += "[" + Get(full) + "]\n";
      }
    }
    return all;
  }

  // Tells a rewritten file from a replaced one: writing in place keeps the number, renaming
  // another file over the name changes it. Gives 0 when there is no file.
  static ino_t Inode(const std::string& name) {
    struct stat st {};
    return stat(name.c_str(), &st) == 0 ? st.st_ino : 0;
  }

  uid_t uid = 0;
  gid_t gid = 0;
};

// The expected text with "@" replaced by the name.
std::string Named(const std::string& text, const std::string& name) {
  std::string named;
  // Goes through text once, so an "@" inside the inserted name is copied and not replaced again.
  for (char c : text) {
    if (c == '@') named += name;
    else named += c;
  }
  return named;
}

// Differs from what a save writes, so any change that got through is visible. It is 40 bytes long,
// below the 100-byte limit used for the full-disk case.
const char kOld[] = "# written by hand\nSpeed 3\nDetail MEDIUM\n";

struct RefusedCase {
  const char* what;
  // Runs before the first snapshot, so the state it leaves is the one the refused save must
  // preserve.
  std::function<void(SaveAsUser&, const std::string&)> make;  // the files, in the case's folder
  std::string name;    // what is saved, in the case's folder
  std::string reason;  // "@" for the case's folder
};

// Renaming over a file needs write permission on its folder only, so a save that just replaced the
// file would succeed on a read-only one. The first two cases demand a refusal there. The reasons
// also tell a file that exists ("cannot write") from one still to be made ("cannot create").
TEST_F(SaveAsUser, WhatTheUserMayNotWriteIsRefusedWithTheReasonAndLeftAsItWas) {
  const std::vector<RefusedCase> cases = {
      {"a read-only file in a folder the user can write",
       [](SaveAsUser& t, const std::string& at) { t.File(at + "/zoomscape.config", kOld, 0444); },
       "zoomscape.config", "cannot write @/zoomscape.config: Permission denied"},
      {"a link to a read-only file",
       [](SaveAsUser& t, const std::string& at) {
         // The reason has to name conf/real.config, the file that refused, and not the link the
         // save was asked for.
         t.Folder(at + "/conf", 0755);
         t.File(at + "/conf/real.config", kOld, 0444);
         t.Link(at + "/zoomscape.config", "conf/real.config");
       },
       "zoomscape.config", "cannot write @/conf/real.config: Permission denied"},
      {"no file yet, in a folder the user cannot write",
       [](SaveAsUser& t, const std::string& at) { t.Folder(at + "/locked", 0555); },
       "locked/zoomscape.config", "cannot create @/locked/zoomscape.config: Permission denied"},
      {"a file in a folder the user cannot enter",
       [](SaveAsUser& t, const std::string& at) {
         t.Folder(at + "/closed", 0755);
         t.File(at + "/closed/zoomscape.config", kOld, 0644);
         // Closed last, as the file inside could not be made afterwards. Mode 0 takes away the
         // right to search the folder, so even looking up the file is denied.
         t.Own(at + "/closed", 0);
       },
       "closed/zoomscape.config", "cannot write @/closed/zoomscape.config: Permission denied"},
      {"links in a loop",
       [](SaveAsUser& t, const std::string& at) {
         // Each link leads to the other, so following them has to stop with ELOOP instead of going
         // on for ever.
         t.Link(at + "/zoomscape.config", "other.config");
         t.Link(at + "/other.config", "zoomscape.config");
       },
       "zoomscape.config",
       "cannot follow the links of @/zoomscape.config: Too many levels of symbolic links"},
  };
  int number = 0;
  for (const RefusedCase& c : cases) {
    const std::string at = dir + "/case" + std::to_string(++number);
    Folder(at, 0755);
    c.make(*this, at);
    const std::string before = Snapshot(at);
    std::string reason;
    EXPECT_FALSE(Save(at + "/" + c.name, &reason)) << c.what;
    EXPECT_EQ(reason, Named(c.reason, at)) << c.what;
    EXPECT_EQ(Snapshot(at), before) << c.what;
  }
}

TEST_F(SaveAsUser, AWritableFileInAFolderTheUserCannotWriteIsWrittenInPlace) {
  const std::string locked = dir + "/locked";
  Folder(locked, 0755);
  const std::string name = locked + "/zoomscape.config";
  // Longer than the new file: what is left of the old one must be cut off.
  File(name, std::string(3000, '#') + "\n", 0640);
  // Without write permission here no temporary file can be made and nothing can be renamed, which
  // leaves only writing into the existing file, whose 0640 allows it to the owner.
  Own(locked, 0555);
  const ino_t inode = Inode(name);
  std::string reason;
  ASSERT_TRUE(Save(name, &reason)) << reason;
  EXPECT_EQ(Get(name), kDefaultFile);
  EXPECT_EQ(Inode(name), inode) << "the same file, rewritten";
  // Nothing but the one file with its old mode, and the text ends where the new file ends, so none
  // of the 3000 "#" remain.
  EXPECT_EQ(Snapshot(locked), "zoomscape.config 0640 [" + std::string(kDefaultFile) + "]\n");
}

TEST_F(SaveAsUser, InPlaceAFullDiskFailsBeforeTheOldFileChanges) {
  const std::string locked = dir + "/locked";
  Folder(locked, 0755);
  const std::string name = locked + "/zoomscape.config";
  File(name, kOld, 0644);
  Own(locked, 0555);
  std::string reason;
  // The limit of 100 is less than the new file needs. Cutting the old file before finding that out
  // would lose its content, with no second copy to fall back on.
  EXPECT_FALSE(Save(name, &reason, 100));
  EXPECT_EQ(reason, "cannot write " + name + ": File too large");
  EXPECT_EQ(Get(name), kOld);
}

struct LinkCase {
  const char* what;
  std::function<void(SaveAsUser&, const std::string&)> make;  // links in home, files in conf
  std::string target;  // the file the links lead to, in conf
  // In Snapshot's format. A link shows there as 0777 on Linux, whatever the umask.
  std::string others;  // what else conf holds afterwards
};

// The links' folder cannot be written, so a new file made beside the link, or a link
// replaced by a plain file, would fail the save; the target's folder can.
TEST_F(SaveAsUser, LinksAreFollowedAndTheTargetIsReplacedInItsOwnFolder) {
  const std::vector<LinkCase> cases = {
      {"a relative link",
       [](SaveAsUser& t, const std::string& at) {
         // 0604 is an unlikely mode for a new file, so finding it afterwards means it was copied
         // from the old one.
         t.File(at + "/conf/real.config", kOld, 0604);
         t.Link(at + "/home/zoomscape.config", "../conf/real.config");
       },
       "real.config", ""},
      {"an absolute link",
       [](SaveAsUser& t, const std::string& at) {
         t.File(at + "/conf/real.config", kOld, 0604);
         t.Link(at + "/home/zoomscape.config", at + "/conf/real.config");
       },
       "real.config", ""},
      {"a link to a link, each relative to its own folder",
       [](SaveAsUser& t, const std::string& at) {
         t.File(at + "/conf/real.config", kOld, 0604);
         // The second step must be resolved from conf, where this link lies. Taken from home,
         // where the chain starts, it would lead to home/real.config, which does not exist.
         t.Link(at + "/conf/step.config", "real.config");
         t.Link(at + "/home/zoomscape.config", "../conf/step.config");
       },
       "real.config", "step.config 0777 -> real.config\n"},
      {"a link to no file yet",
       [](SaveAsUser&, const std::string& at) {
         ASSERT_EQ(symlink("../conf/new.config", (at + "/home/zoomscape.config").c_str()), 0);
       },
       "new.config", ""},
  };
  int number = 0;
  for (const LinkCase& c : cases) {
    const std::string at = dir + "/case" + std::to_string(++number);
    Folder(at, 0755);
    Folder(at + "/home", 0755);
    Folder(at + "/conf", 0755);
    c.make(*this, at);
    // Locked only after make has put its links there.
    Own(at + "/home", 0555);
    const std::string home = Snapshot(at + "/home");
    const std::string target = at + "/conf/" + c.target;
    // 0 for the case without a file yet; it is compared only when existed is true.
    const ino_t inode = Inode(target);
    struct stat old {};
    const bool existed = stat(target.c_str(), &old) == 0;
    std::string reason;
    EXPECT_TRUE(Save(at + "/home/zoomscape.config", &reason)) << c.what << ": " << reason;
    EXPECT_EQ(Snapshot(at + "/home"), home) << c.what << ": the link is left as it was";
    EXPECT_EQ(Get(target), kDefaultFile) << c.what;
    if (existed) {
      // The old file still holds its inode while the new one is being written beside it, so a
      // replaced target must have a different number.
      EXPECT_NE(Inode(target), inode) << c.what << ": replaced, not rewritten";
    }
    // Only the target and whatever was there before; no temporary file left. A first
    // file gets the permissions of any new file.
    const mode_t mask = umask(0);
    // The umask can be read only by setting it, so the old value is put back at once. The child
    // inherits the same mask through fork, which makes it the right one for the expected mode:
    // 0666 under 022 gives 0644.
    umask(mask);
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o",
                  static_cast<unsigned>(existed ? old.st_mode & 07777 : 0666 & ~mask));
    const std::string file = c.target + " " + mode + " [" + kDefaultFile + "]\n";
    // Puts the two lines in the order Snapshot sorts names: "real.config" before "step.config".
    // With nothing in others, the file's line stands alone.
    const std::string expected = c.others < file ? c.others + file : file + c.others;
    EXPECT_EQ(Snapshot(at + "/conf"), expected) << c.what;
  }
}

}  // namespace
