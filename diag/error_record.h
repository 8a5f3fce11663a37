#pragma once
// The error status a reporting class keeps: operations return a flag, the reason lives here.

#include <cstdio>
#include <string>

enum ErrorCode : int {
  NONE = 0,
  GENERIC = 1,
  EXCEPTION = 2,
  INVALIDARG = 3,
  UNSUPPORTED = 4,
  BUSY = 5,
  MEMORY = 6,
  IO = 7,
};

// The word a code contributes to the composed line; "UNKNOWN" for anything outside 0..7.
const char* ErrorCodeWord(int code);

class ErrorRecord {
 public:
  // Not owned. Assigned by whoever opened the stream; detached by Report when a write fails.
  FILE* log = nullptr;

  // Composes "Class::Method() error WORD: message", keeps it as the text and appends it to
  // the log. Any argument may be null. The message may be Text() itself (nested reports).
  void Report(int code, const char* className, const char* method, const char* message);

  const char* Text() const { return text.c_str(); }

 private:
  std::string text;
};
