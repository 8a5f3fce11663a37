// The settings file: reading every kind of line, the written file's exact text, reading
// it back, and replacing the old file only when the new one is complete.

#include <dirent.h>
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
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/settings.h"
#include "app/settings_io.h"

namespace {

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
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/zs-settings-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr) << "mkdtemp: " << std::strerror(errno);
    dir = pattern;
    path = dir + "/zoomscape.config";
  }
  void TearDown() override {
    if (!dir.empty()) std::system(("rm -rf '" + dir + "'").c_str());
  }

  static void Put(const std::string& name, const std::string& text) {
    std::ofstream out(name, std::ios::binary);
    out << text;
  }
  static std::string Get(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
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
  Settings Read(const std::string& text) {
    Put(path, text);
    Settings s;
    EXPECT_TRUE(ReadConfig(s, path.c_str()));
    return s;
  }

  std::string dir;
  std::string path;
};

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
  Settings s{.Speed = 4, .Rate = 7, .Steer = 2, .Sync = 3, .Filter = 2, .Detail = 2,
             .XRes = 1024, .FullScreen = 1, .DoubleBuffer = 0, .Menu = 0};
  const Settings before = s;
  EXPECT_FALSE(ReadConfig(s, (dir + "/absent.config").c_str()));
  EXPECT_EQ(s, before) << Describe(s);
  ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
  EXPECT_FALSE(ReadConfig(s, path.c_str())) << "a folder opens but cannot be read";
  EXPECT_EQ(s, before) << Describe(s);
}

struct ReadCase {
  const char* what;
  std::string text;
  Settings expected;
};

std::string Padded(const std::string& start, size_t length) {
  std::string line = start;
  line.resize(length, ' ');
  return line;
}

std::vector<ReadCase> ReadCases() {
  const std::string word1000(1000, '7');
  return {
      {"empty file", "", Settings{}},
      {"lower-case no turns fullscreen on", "FullScreen no\n", Settings{.FullScreen = 1}},
      {"exact NO turns fullscreen off", "FullScreen YES\nFullScreen NO\n", Settings{}},
      {"NO and anything else for the menu and buffering",
       "Menu NO\nDoubleBuffer NO\n", Settings{.DoubleBuffer = 0, .Menu = 0}},
      {"lower-case curved gives LINEAR", "Steer CURVED\nSteer curved\n", Settings{.Steer = 1}},
      {"CURVED", "Steer CURVED\n", Settings{.Steer = 2}},
      {"sync none in lower case gives 0", "Sync none\n", Settings{.Sync = 0}},
      {"sync NONE gives 0", "Sync NONE\n", Settings{.Sync = 0}},
      {"sync words", "Sync VBLANK\n", Settings{.Sync = 3}},
      {"sync CHRONO", "Sync CHRONO\n", Settings{.Sync = 2}},
      {"filter LINEAR, then anything else is NEAREST", "Filter LINEAR\n",
       Settings{.Filter = 2}},
      {"filter other word", "Filter LINEAR\nFilter linear\n", Settings{.Filter = 1}},
      {"speed 9 is kept as it is", "Speed 9\n", Settings{.Speed = 9}},
      {"rate 0 is kept as it is", "Rate 0\n", Settings{.Rate = 0}},
      {"XRes 700 is kept as it is", "XRes 700\n", Settings{.XRes = 700}},
      {"comment in the first column", "#Speed 3\n", Settings{}},
      {"blank before the hash makes a key #Speed", " #Speed 3\n", Settings{}},
      {"lower-case key", "speed 3\nDETAIL HIGH\n", Settings{}},
      {"the later of two Detail lines wins", "Detail HIGH\nDetail MEDIUM\n",
       Settings{.Detail = 1}},
      {"unknown detail word gives LOW", "Detail HIGH\nDetail high\n", Settings{.Detail = 0}},
      {"words after the value are ignored", "Detail MEDIUM HIGH LOW more words\n",
       Settings{.Detail = 1}},
      {"tabs, carriage returns and no final newline", "Speed\t3\r\nDetail HIGH\r\nRate 99",
       Settings{.Speed = 3, .Rate = 99, .Detail = 2}},
      {"decimal as strtol reads it", "Speed +3\nRate  -2x\nXRes abc\n",
       Settings{.Speed = 3, .Rate = -2, .XRes = 0}},
      {"a 200-character line is two pieces of 127 and 73",
       Padded("Rate 5", 127) + Padded("Speed 4", 73) + "\n", Settings{.Speed = 4, .Rate = 5}},
      {"the second piece of a long line can be a comment",
       Padded("Rate 5", 127) + "#Speed 4\n", Settings{.Rate = 5}},
      {"a key without a value changes nothing", "Speed\nMenu   \nFullScreen\t\n",
       Settings{}},
      {"a NUL byte ends the line's text", std::string("Spe\0ed 3\nRate 7\n", 16),
       Settings{.Rate = 7}},
      {"beyond the 32-bit range gives its nearest end",
       "Speed 99999999999999999999\nRate -2147483649\nXRes 2147483648\n",
       Settings{.Speed = INT32_MAX, .Rate = INT32_MIN, .XRes = INT32_MAX}},
      {"the 32-bit range's own ends", "Speed 2147483647\nRate -2147483648\n",
       Settings{.Speed = INT32_MAX, .Rate = INT32_MIN}},
      {"a word of 63 characters is whole", "Speed " + std::string(62, '0') + "7\n",
       Settings{.Speed = 7}},
      {"a longer word keeps its first 63 characters",
       "Speed " + std::string(63, '0') + "7\nDetail HIGH" + std::string(60, 'x') + "\n",
       Settings{.Speed = 0, .Detail = 0}},
      {"a word of 1000 characters", "Speed " + word1000 + "\nDetail " + word1000 + "\n",
       Settings{.Speed = INT32_MAX}},
  };
}

TEST_F(SettingsFile, EachKindOfLineSetsWhatItShould) {
  for (const ReadCase& c : ReadCases()) {
    const Settings got = Read(c.text);
    EXPECT_EQ(got, c.expected) << c.what << "\n  expected " << Describe(c.expected)
                               << "\n  got      " << Describe(got);
  }
}

TEST(SettingsReadLine, LongLineComesInPiecesOfCapacityMinusOne) {
  const std::string line = std::string(200, 'a') + "\n";
  FILE* stream = fmemopen(const_cast<char*>(line.data()), line.size(), "r");
  ASSERT_NE(stream, nullptr);
  char buffer[128];
  std::vector<int> lengths;
  while (int n = ReadLine(buffer, sizeof buffer, stream)) {
    lengths.push_back(n);
    EXPECT_EQ(std::strlen(buffer), static_cast<size_t>(n));
  }
  std::fclose(stream);
  EXPECT_EQ(lengths, (std::vector<int>{127, 74}));
  EXPECT_STREQ(buffer, "");
}

TEST(SettingsReadLine, StopsAfterTheNewlineAndTerminates) {
  char text[] = "ab\ncd";
  FILE* stream = fmemopen(text, 5, "r");
  ASSERT_NE(stream, nullptr);
  char buffer[8];
  std::memset(buffer, 'z', sizeof buffer);
  EXPECT_EQ(ReadLine(buffer, sizeof buffer, stream), 3);
  EXPECT_STREQ(buffer, "ab\n");
  EXPECT_EQ(ReadLine(buffer, sizeof buffer, stream), 2);
  EXPECT_STREQ(buffer, "cd");
  EXPECT_EQ(ReadLine(buffer, sizeof buffer, stream), 0);
  std::fclose(stream);
}

TEST_F(SettingsFile, SavedFileIsTheHeaderAndTenValueLines) {
  ASSERT_TRUE(WriteConfig(Settings{}, 640, path.c_str()));
  const std::string text = Get(path);
  EXPECT_EQ(text, kDefaultFile);
  int lines = 0;
  for (char c : text) lines += c == '\n';
  EXPECT_EQ(lines, 23);
  EXPECT_EQ(text.substr(0, text.find('\n') + 1), "# zoomscape.config usage info \n");
}

TEST_F(SettingsFile, SavedFileReadsBackIntoTheSameValues) {
  const Settings records[] = {
      Settings{},
      Settings{.Speed = 4, .Rate = 120, .Steer = 2, .Sync = 3, .Filter = 2, .Detail = 2,
               .XRes = 1024, .FullScreen = 1, .DoubleBuffer = 0, .Menu = 0},
      Settings{.Speed = 9, .Rate = 0, .Sync = 0, .Detail = 1, .XRes = 800},
      Settings{.Speed = -3, .Rate = 1000, .Sync = 2, .XRes = 700},
  };
  for (const Settings& written : records) {
    ASSERT_TRUE(WriteConfig(written, written.XRes, path.c_str()));
    Settings got{.Speed = 1, .Rate = 1, .Steer = 1, .Sync = 1, .Filter = 1, .Detail = 0,
                 .XRes = 1, .FullScreen = 0, .DoubleBuffer = 1, .Menu = 1};
    ASSERT_TRUE(ReadConfig(got, path.c_str()));
    EXPECT_EQ(got, written) << "expected " << Describe(written) << "\n  got " << Describe(got);
  }
}

TEST_F(SettingsFile, XResLineHoldsTheWindowsWidthNotTheMember) {
  ASSERT_TRUE(WriteConfig(Settings{.XRes = 640}, 900, path.c_str()));
  EXPECT_NE(Get(path).find("\nXRes         900 \n"), std::string::npos) << Get(path);
  Settings got;
  ASSERT_TRUE(ReadConfig(got, path.c_str()));
  EXPECT_EQ(got.XRes, 900);
}

TEST_F(SettingsFile, ReplacesTheOldFileAndLeavesNothingElse) {
  Put(path, "Speed 4\n");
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
  EXPECT_EQ(entries, (std::vector<std::string>{"plain", "zoomscape.config"}));
}

TEST_F(SettingsFile, UnwritableFolderKeepsTheOldFile) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
  Put(path, "Speed 4\n");
  ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
  EXPECT_FALSE(WriteConfig(Settings{}, 640, path.c_str()));
  chmod(dir.c_str(), 0755);
  EXPECT_EQ(Get(path), "Speed 4\n");
  EXPECT_EQ(Entries(), std::vector<std::string>{"zoomscape.config"});
}

// A file-size limit makes the kernel refuse the data as a full disk would, for root as
// well. It is set in a child process so that the rest of the tests are not limited.
TEST_F(SettingsFile, FullDiskKeepsTheOldFile) {
  const std::string old = "Speed 4\nDetail HIGH\n";
  Put(path, old);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 100;
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
    _exit(WriteConfig(Settings{}, 640, path.c_str()) ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: WriteConfig said true, 2: no limit";
  EXPECT_EQ(Get(path), old);
  EXPECT_EQ(Entries(), std::vector<std::string>{"zoomscape.config"});
}

// Each step of writing the file failing in turn.
int failing = -1;
size_t WriteShort(const void* data, size_t size, FILE* f) {
  return failing == 0 ? size / 2 : SystemConfigFileOps().write(data, size, f);
}
int Flush(FILE* f) {
  const int flushed = SystemConfigFileOps().flush(f);
  return failing == 1 ? -1 : flushed;
}
int Sync(int fd) { return failing == 2 ? -1 : SystemConfigFileOps().sync(fd); }
int Close(FILE* f) {
  const int closed = SystemConfigFileOps().close(f);
  return failing == 3 ? -1 : closed;
}
int Rename(const char* from, const char* to) {
  return failing == 4 ? -1 : SystemConfigFileOps().rename(from, to);
}

TEST_F(SettingsFile, AnyFailingStepKeepsTheOldFile) {
  const ConfigFileOps ops{WriteShort, Flush, Sync, Close, Rename};
  const char* steps[] = {"write", "flush", "sync", "close", "rename"};
  const std::string old = "Speed 4\n";
  Put(path, old);
  for (failing = 0; failing < 5; ++failing) {
    EXPECT_FALSE(WriteConfigWith(ops, Settings{}, 640, path.c_str())) << steps[failing];
    EXPECT_EQ(Get(path), old) << steps[failing];
    EXPECT_EQ(Entries(), std::vector<std::string>{"zoomscape.config"}) << steps[failing];
  }
  failing = -1;
  EXPECT_TRUE(WriteConfigWith(ops, Settings{}, 640, path.c_str()));
  EXPECT_EQ(Get(path), kDefaultFile);
}

}  // namespace
