#include "diag/system_report.h"

#include "platform/desktop.h"
#include "platform/win32_sysinfo.h"
#include "platform/win32_timer.h"

namespace {

// Family names of the 32-bit Intel processor levels; other levels get no name.
const char* IntelFamilyName(WORD level) {
  switch (level) {
    case 3: return "Intel 386 ";
    case 4: return "Intel 486 ";
    case 5: return "Intel Pentium ";
    case 6: return "Intel Pentium II ";
    case 7: return "Intel Pentium III ";
    default: return "";
  }
}

void WriteProcessor(FILE* log, const SYSTEM_INFO& info) {
  // Only the 32-bit Intel architecture has these family names and the model/stepping
  // revision; an x86-64 machine reports its own architecture and gets neither.
  if (info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_INTEL) {
    std::fputs(IntelFamilyName(info.wProcessorLevel), log);
    std::fprintf(log, "[rev 0x%04X] ", static_cast<unsigned>(info.wProcessorRevision));
  }
  std::fprintf(log, "(%d x) ", static_cast<int>(info.dwNumberOfProcessors));
}

void WriteTimer(FILE* log) {
  // Without a counter the frequency stays 0, which is what the line then says.
  LARGE_INTEGER frequency{};
  QueryPerformanceFrequency(&frequency);
  std::fprintf(log, "QPC freq %d Hz \n", static_cast<int>(frequency.u.LowPart));
}

void WriteSystem(FILE* log) {
  OSVERSIONINFO version{};
  version.dwOSVersionInfoSize = sizeof(OSVERSIONINFO);
  GetVersionEx(&version);
  version.szCSDVersion[sizeof version.szCSDVersion - 1] = '\0';
  const char* platform = "Windows";
  DWORD build = version.dwBuildNumber & 0xFFFF;  // the 95 family keeps other data in the high word
  if (version.dwPlatformId == VER_PLATFORM_WIN32_NT) {
    platform = "NT";
    build = version.dwBuildNumber;
  } else if (version.dwPlatformId == VER_PLATFORM_POSIX) {
    // Neither word would be true here: name the system that runs, with its whole release.
    platform = GetOperatingSystemName();
    build = version.dwBuildNumber;
  }
  std::fprintf(log, "OS %s %d.%d build %d %s \n\n", platform, static_cast<int>(version.dwMajorVersion),
               static_cast<int>(version.dwMinorVersion), static_cast<int>(build), version.szCSDVersion);
}

}  // namespace

bool SystemReport(FILE* log) {
  if (log == nullptr) return false;
  SYSTEM_INFO info{};
  GetSystemInfo(&info);
  WriteProcessor(log, info);
  WriteTimer(log);
  WriteSystem(log);
  return true;
}
