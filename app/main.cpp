// The program a user starts: no arguments and no environment are read.

#include "app/shell.h"

int main() {
  try {
    return RunZoomscape();
  } catch (...) {
    // Having a handler makes the stack unwind, so the shutdown guard has given the desktop
    // its display mode back and closed the log before the run ends here.
    throw;
  }
}
