#include "diag/log.h"

FILE* logFile = nullptr;

FILE* OpenLog(const char* name) {
  FILE* stream = std::fopen(name, "w");
  // The lines are few (the report, the modes, an error now and then, statistics at each
  // rebuild), so a write per line costs nothing that shows, and a crash or a kill no
  // longer takes the last block of lines with it.
  if (stream != nullptr) std::setvbuf(stream, nullptr, _IOLBF, BUFSIZ);
  return stream;
}
