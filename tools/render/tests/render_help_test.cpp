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

namespace {

std::string ReadSource(const std::string& name) {
  std::ifstream in(std::string(ZOOMSCAPE_SOURCE_DIR) + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Help() {
  const std::string command = std::string("'") + ZOOMSCAPE_RENDER + "' --help";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "";
  std::string text;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
  pclose(pipe);
  return text;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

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

// Troff's fonts and escaped minus signs, taken out to leave the words.
std::string PlainTroff(std::string text) {
  text = std::regex_replace(text, std::regex(R"(\\f[BIRP])"), "");
  text = std::regex_replace(text, std::regex(R"(\\-)"), "-");
  return text;
}

// The manual's OPTIONS section: ".TP", the names line, then the description's lines.
Options ManualOptions(const std::string& page) {
  Options options;
  bool inOptions = false, tag = false, inEntry = false;
  for (const std::string& line : Lines(page)) {
    if (line.rfind(".SH", 0) == 0) {
      inOptions = line == ".SH OPTIONS";
      continue;
    }
    if (!inOptions) continue;
    if (line == ".TP") {
      tag = true;
    } else if (line.rfind(".", 0) == 0) {
      inEntry = false;  // a heading or paragraph between the entries
    } else if (tag) {
      options.emplace_back(PlainTroff(line), "");
      tag = false;
      inEntry = true;
    } else if (inEntry) {
      std::string& words = options.back().second;
      words += (words.empty() ? "" : " ") + PlainTroff(line);
    }
  }
  return options;
}

std::string Describe(const Options& options) {
  std::string text;
  for (const auto& [names, words] : options) text += names + " | " + words + "\n";
  return text;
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

}  // namespace
