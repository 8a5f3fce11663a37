// The display modes the system lists, kept sorted for the log.

#include <algorithm>
#include <tuple>

#include "glwindow/glwindow.h"

namespace {

// The system is asked for its modes by number, and the answers are sorted by size, depth and rate
// and, when a log is attached, written below the desktop's own mode. No mode is switched here.
void WriteMode(FILE* log, const char* label, const ScreenMode& m) {
  std::fprintf(log, "%s: %4d x %4d, %2d bit @ %3d Hz \n", label, static_cast<int>(m.width),
               static_cast<int>(m.height), static_cast<int>(m.bits), static_cast<int>(m.frequency));
}

}  // namespace

int GLwindow::EnumScreenModes() {
  DEVMODE dm{};
  dm.dmSize = sizeof dm;
  int found = 0;
  // found is both the next number and the count, so a refusal at 0 returns 0.
  while (EnumDisplaySettings(nullptr, static_cast<DWORD>(found), &dm)) {
    screenModes.push_back({dm.dmPelsWidth, dm.dmPelsHeight, dm.dmBitsPerPel, dm.dmDisplayFrequency});
    ++found;
  }
  // Width decides first: 800 x 600 at 32 bit comes before 1024 x 768 at 16 bit.
  std::sort(screenModes.begin(), screenModes.end(), [](const ScreenMode& a, const ScreenMode& b) {
    return std::tie(a.width, a.height, a.bits, a.frequency) < std::tie(b.width, b.height, b.bits, b.frequency);
  });
  if (log) {
    std::fprintf(log, "[Screen Mode Enumeration]\n");
    WriteMode(log, "original  ", desktop);
    for (const ScreenMode& m : screenModes) WriteMode(log, "available ", m);
    std::fprintf(log, "\n");
  }
  return found;
}
