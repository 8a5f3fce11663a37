// The renderer's help, the README's block of it and its manual page say the same: the
// README shows the help as it is, and the manual lists the same options in the same
// order and words.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#ifndef ZOOMSCAPE_RENDER
#error "ZOOMSCAPE_RENDER names the renderer under test"
#endif

#include "desktop/tests/manual_page.h"

namespace {

std::string RunRenderer(const std::string& arguments) {
  const std::string command = std::string("'") + ZOOMSCAPE_RENDER + "' " + arguments;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "";
  std::string text;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
  pclose(pipe);
  return text;
}

std::string Help() { return RunRenderer("--help"); }

using Options = std::vector<std::pair<std::string, std::string>>;

// The help's options: the names and their value, then the words, continued on the lines
// indented under them.
Options HelpOptions(const std::string& help) {
  Options options;
  const std::regex entry("^  (-[^ ].*?)  +(.*)$");
  const std::regex continued("^ {22}(\\S.*)$");
  for (const std::string& line : Lines(help)) {
    std::smatch m;
    if (std::regex_match(line, m, entry)) {
      options.emplace_back(m[1], m[2]);
    } else if (std::regex_match(line, m, continued) && !options.empty()) {
      options.back().second += " " + m[1].str();
    }
  }
  return options;
}

TEST(RenderHelpText, TheReadmeShowsTheHelpAsItIs) {
  const std::string help = Help();
  ASSERT_EQ(help.rfind("usage: zoomscape-render", 0), 0u) << help;
  std::string block;
  bool inBlock = false;
  for (const std::string& line : Lines(ReadSource("README.md"))) {
    if (!inBlock && line == "    usage: zoomscape-render [options]") inBlock = true;
    if (!inBlock) continue;
    if (line.empty() || line.rfind("    ", 0) != 0) break;
    block += line.substr(4) + "\n";
  }
  EXPECT_EQ(block, help);
}

TEST(RenderHelpText, TheManualPageListsTheHelpsOptionsInTheSameWords) {
  const std::string page = ReadSource("desktop/zoomscape-render.1");
  ASSERT_FALSE(page.empty());
  const std::string help = Help();
  const Options options = HelpOptions(help);
  // Every line that starts an option was read as one.
  size_t optionLines = 0;
  for (const std::string& line : Lines(help)) optionLines += line.rfind("  -", 0) == 0;
  ASSERT_GT(optionLines, 20u) << help;
  ASSERT_EQ(options.size(), optionLines) << help;
  EXPECT_EQ(Describe(ManualOptions(page)), Describe(options));
}

// --version answers alone, whatever else is asked, a replay included, with the version of
// the build (the one the window program gives).
TEST(RenderHelpText, VersionIsTheBuildsVersion) {
  const std::string expected = std::string("zoomscape-render ") + ZOOMSCAPE_PROJECT_VERSION + "\n";
  for (const char* arguments : {"--version", "--frames 3 --version", "--replay nowhere.flight --version",
                                "--png out.png --version"}) {
    EXPECT_EQ(RunRenderer(std::string(arguments) + " 2>&1"), expected) << arguments;
  }
}

}  // namespace
