// The command line is answered before anything else of the program runs: the static
// objects built before main already reach for the display, and --help, --version or a bad
// option must neither need one nor open a window.

#include <cstdlib>

#include "app/command_line.h"

namespace {

// glibc hands the functions of .init_array the program's arguments, and the priority puts
// this one before every static object of the program.
__attribute__((constructor(101))) void AnswerBeforeStart(int argc, char** argv, char**) {
  if (const std::optional<int> status = AnswerCommandLine(argc, argv)) std::exit(*status);
}

}  // namespace
