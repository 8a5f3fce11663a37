/*
 * The constructor attaches the console and keeps the output handle that Printf writes through
 * until the destructor frees it. Printf formats into the one member buffer, so a later text
 * overwrites the earlier one.
 */
#include "diag/debug_console.h"

#include <cstdarg>
#include <cstdio>

DebugConsole::DebugConsole() : buffer{} {
  AllocConsole();
  input = GetStdHandle(STD_INPUT_HANDLE);
  output = GetStdHandle(STD_OUTPUT_HANDLE);
  error = GetStdHandle(STD_ERROR_HANDLE);
}

DebugConsole::~DebugConsole() { FreeConsole(); }

int DebugConsole::Printf(const char* format, ...) {
  if (format == nullptr) return 0;
  va_list args;
  va_start(args, format);
  // vsnprintf, not vsprintf: a long text is cut at the buffer's end instead of overrunning it.
  const int formatted = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (formatted <= 0) return 0;
  // vsnprintf returns the length the whole text needed: 3001 becomes 1023, leaving out the
  // terminator.
  const int count = formatted < static_cast<int>(sizeof buffer) ? formatted
                                                                 : static_cast<int>(sizeof buffer) - 1;
  WriteConsole(output, buffer, static_cast<DWORD>(count), nullptr, nullptr);
  return count;
}
