#pragma once
// Test support for the shell's tests: a folder of the test's own, made current for its
// lifetime, since the shell reads and writes its files in the current folder.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

class TempFolder {
 public:
  TempFolder() {
    char pattern[] = "/tmp/zs-shell-XXXXXX";
    path = mkdtemp(pattern);
    old = std::filesystem::current_path();
    std::filesystem::current_path(path);
  }
  ~TempFolder() {
    std::filesystem::current_path(old);
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  std::filesystem::path path;

 private:
  std::filesystem::path old;
};

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}
