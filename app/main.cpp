// The program a user starts. Its command line was answered before the static objects were
// built (command_line_gate.cpp); what reaches here is a run.

#include <malloc.h>

#include <optional>
#include <string>

#include "app/command_line.h"
#include "app/shell.h"

int main(int argc, char** argv) {
  // Answered already, unless the C library did not hand the gate the arguments.
  if (const std::optional<int> status = AnswerCommandLine(argc, argv)) return *status;
  // Pictures and textures are large blocks that every detail or display change frees and
  // obtains anew. The C library's threshold for mapping such blocks rises to the size of
  // each one freed, after which they come from the heap, whose freed middle the process
  // keeps: each change left several megabytes more resident. A fixed threshold keeps every
  // large block mapped, so that it goes back to the system when freed.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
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
