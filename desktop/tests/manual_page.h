#pragma once
// Test support for the tests that hold a program's help, the README and its manual page to
// the same words: the source files, their lines, and the manual's OPTIONS entries.
// ZOOMSCAPE_SOURCE_DIR names the top of the source tree.

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

inline std::string ReadSource(const std::string& name) {
  std::ifstream in(std::string(ZOOMSCAPE_SOURCE_DIR) + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Troff's fonts and escaped minus signs and quotes, taken out to leave the words.
inline std::string PlainTroff(std::string text) {
  text = std::regex_replace(text, std::regex(R"(\\f[BIRP])"), "");
  text = std::regex_replace(text, std::regex(R"(\\-)"), "-");
  text = std::regex_replace(text, std::regex(R"(\\\(dq)"), "\"");
  return text;
}

// Option names with their words, in order.
using ManualEntries = std::vector<std::pair<std::string, std::string>>;

// The manual's OPTIONS section: ".TP", the names line, then the description's lines.
inline ManualEntries ManualOptions(const std::string& page) {
  ManualEntries options;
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

inline std::string Describe(const ManualEntries& options) {
  std::string text;
  for (const auto& [names, words] : options) text += names + " | " + words + "\n";
  return text;
}
