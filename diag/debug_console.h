#pragma once
// The console the program writes its few progress and failure lines to. On this system
// it is the terminal the program was started from; with none, the lines go nowhere.

#include "platform/win32_console.h"

class DebugConsole {
 public:
  // Attaches the console and takes its three streams; nothing is checked.
  DebugConsole();
  ~DebugConsole();
  DebugConsole(const DebugConsole&) = delete;
  DebugConsole& operator=(const DebugConsole&) = delete;

  // Formats with the printf rules and writes the characters to the console's output, with
  // nothing added (a line carries its own "\n"). A text longer than the buffer is cut to
  // fit it. Returns the number of characters handed to the console.
  int Printf(const char* format, ...)
#if defined(__GNUC__)
      __attribute__((format(printf, 2, 3)))
#endif
      ;

  char buffer[1024];
  HANDLE input;
  HANDLE output;
  HANDLE error;
};
