// The program a user starts. Its command line was answered before the static objects were
// built (command_line_gate.cpp); what reaches here is a run.

#include <optional>
#include <string>

#include "app/command_line.h"
#include "app/shell.h"

int main(int argc, char** argv) {
  // Answered already, unless the C library did not hand the gate the arguments.
  if (const std::optional<int> status = AnswerCommandLine(argc, argv)) return *status;
  StartOptions options;
  std::string error;
  ParseCommandLine(argc, argv, &options, &error);
  try {
    return RunZoomscape(options);
  } catch (...) {
    // Having a handler makes the stack unwind, so the shutdown guard has given the desktop
    // its display mode back and closed the log before the run ends here.
    throw;
  }
}
