/*
 * Keeps one process-wide choice of row path and turns it into a function pointer for the caller.
 * The first read or switch settles the initial value from the environment and the processor; later
 * reads just load it. A switch replaces it only with a path the processor can run.
 */
#include "image/expand_dispatch.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

RowPath InitialPath() {
  if (PlainPathRequested() || !ProcessorHasAvx2()) return RowPath::kPlain;
  return RowPath::kAvx2;
}

// The path Pix16::Expand takes; read at every strip, set once.
std::atomic<RowPath>& PathInUse() {
  // Initialised once even if several threads arrive together.
  static std::atomic<RowPath> path{InitialPath()};
  return path;
}

}  // namespace

bool ProcessorHasAvx2() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();  // in case the first call comes before the run-time library's own
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

bool PlainPathRequested() {
  const char* value = std::getenv("ZOOMSCAPE_PLAIN_EXPAND");
  // Only the exact text "1" counts; "01" or "true" does not.
  return value != nullptr && std::strcmp(value, "1") == 0;
}

RowPath ChosenRowPath() { return PathInUse().load(std::memory_order_relaxed); }

bool UseRowPath(RowPath path) {
  if (path == RowPath::kAvx2 && !ProcessorHasAvx2()) return false;
  PathInUse().store(path, std::memory_order_relaxed);
  return true;
}

const char* RowPathName(RowPath path) { return path == RowPath::kAvx2 ? "avx2" : "plain"; }

ExpandRowFunction ExpandRowFor(RowPath path) {
  return path == RowPath::kAvx2 ? ExpandRowAvx2 : ExpandRowPlain;
}

ExpandRowFunction ChosenExpandRow() { return ExpandRowFor(ChosenRowPath()); }
