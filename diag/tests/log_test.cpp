// The log file as a crash leaves it: every line written before the end is in the file,
// whole, and nothing of a line still being written.

#include "diag/log.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

class LogFile : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/zs-log-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr) << "mkdtemp: " << std::strerror(errno);
    dir = pattern;
    path = dir + "/zoomscape.log";
  }
  void TearDown() override {
    if (!dir.empty()) std::system(("rm -rf '" + dir + "'").c_str());
  }
  std::string Contents() const {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::string dir;
  std::string path;
};

// One line of the sort the log holds, numbered so that a lost or cut line shows.
std::string Line(int i) {
  char text[96];
  std::snprintf(text, sizeof text, "GLwindow::EnumScreenModes() mode %4d: 1024 x 768 x 16 @ 60 \n", i);
  return text;
}

// 300 lines make about 18 KB: several of the 4 KB blocks a fully buffered stream writes
// at a time, and a last line that no block boundary falls after.
TEST_F(LogFile, AKilledRunKeepsEveryWholeLineAndNoCutOne) {
  const int lines = 300;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    FILE* log = OpenLog(path.c_str());
    if (log == nullptr) _exit(2);
    for (int i = 0; i < lines; ++i) std::fputs(Line(i).c_str(), log);
    // A line in the middle of being written when the end comes.
    std::fputs("Zoomer::Destroy() cycles ", log);
    raise(SIGKILL);
    _exit(3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status) << " (2: no log)";
  std::string expected;
  for (int i = 0; i < lines; ++i) expected += Line(i);
  const std::string got = Contents();
  EXPECT_EQ(got.size(), expected.size());
  EXPECT_TRUE(got == expected) << "last 80 bytes: "
                               << got.substr(got.size() > 80 ? got.size() - 80 : 0);
}

TEST_F(LogFile, ReplacesTheLastRunsLogAndFailsWhereNoFileCanBeMade) {
  {
    std::ofstream old(path);
    old << "the last run's log, longer than the new one\n";
  }
  FILE* log = OpenLog(path.c_str());
  ASSERT_NE(log, nullptr);
  std::fputs("zoomscape 2.0b log \n", log);
  EXPECT_EQ(Contents(), "zoomscape 2.0b log \n") << "the line is in the file before the close";
  std::fclose(log);
  ASSERT_EQ(mkdir((dir + "/folder.log").c_str(), 0755), 0);
  EXPECT_EQ(OpenLog((dir + "/folder.log").c_str()), nullptr);
}

}  // namespace
