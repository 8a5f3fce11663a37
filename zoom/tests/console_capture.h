#pragma once
// Collects what is written to the debug console while it lives.

#include <cstddef>
#include <string>

class ConsoleCapture {
 public:
  ConsoleCapture();
  ~ConsoleCapture();
  std::string Text() const;
  void Clear();

 private:
  size_t start = 0;
};
