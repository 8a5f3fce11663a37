// The performance counter, Sleep, the high-resolution wait, the console and the system information of the machine
// that really runs: SDL's counter, the process's own terminal, uname and sysconf.

#include <sys/prctl.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "platform/desktop.h"
#include "platform/sdl/sdl_signals.h"
#include "platform/sdl/sdl_state.h"

namespace {

// 100-nanosecond ticks, as desktop systems count: the pacing works in 32-bit tick
// differences, which a nanosecond count would wrap within seconds.
constexpr LONGLONG kCounterFrequency = 10000000;

struct ConsoleStream {
  int fd;
};
ConsoleStream consoleStreams[3] = {{0}, {1}, {2}};

// Fields of /proc/cpuinfo for the first processor ("cpu family", "model", "stepping").
int CpuInfoField(const char* name) {
  std::ifstream info("/proc/cpuinfo");
  std::string line;
  while (std::getline(info, line)) {
    if (line.compare(0, std::strlen(name), name) != 0) continue;
    const size_t colon = line.find(':');
    const size_t after = std::strlen(name);
    if (colon == std::string::npos || line.find_first_not_of(" \t") == std::string::npos) continue;
    if (line.find_first_not_of(" \t", after) != colon) continue;  // "model" must not match "model name"
    return std::atoi(line.c_str() + colon + 1);
  }
  return 0;
}

WORD Architecture(const char* machine) {
  const std::string m = machine;
  if (m == "x86_64") return PROCESSOR_ARCHITECTURE_AMD64;
  if (m.size() == 4 && m[0] == 'i' && m.compare(2, 2, "86") == 0) return PROCESSOR_ARCHITECTURE_INTEL;
  if (m == "aarch64" || m == "arm64") return PROCESSOR_ARCHITECTURE_ARM64;
  if (m.compare(0, 3, "arm") == 0) return PROCESSOR_ARCHITECTURE_ARM;
  if (m == "ia64") return PROCESSOR_ARCHITECTURE_IA64;
  if (m.compare(0, 4, "mips") == 0) return PROCESSOR_ARCHITECTURE_MIPS;
  if (m.compare(0, 3, "ppc") == 0) return PROCESSOR_ARCHITECTURE_PPC;
  if (m == "alpha") return PROCESSOR_ARCHITECTURE_ALPHA;
  return PROCESSOR_ARCHITECTURE_UNKNOWN;
}

}  // namespace

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
  if (count == nullptr) return FALSE;
  const Uint64 frequency = SDL_GetPerformanceFrequency();
  if (frequency == 0) return FALSE;
  const unsigned __int128 ticks = static_cast<unsigned __int128>(SDL_GetPerformanceCounter()) * kCounterFrequency;
  count->QuadPart = static_cast<LONGLONG>(ticks / frequency);
  return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (frequency == nullptr) return FALSE;
  frequency->QuadPart = kCounterFrequency;
  return TRUE;
}

DWORD core::MessageTime() { return static_cast<DWORD>(SDL_GetTicks64()); }

void Sleep(DWORD milliseconds) {
  if (milliseconds == 0) {
    std::this_thread::yield();
  } else {
    SDL_Delay(milliseconds);
  }
}

// SDL's counter may run on another clock than the one clock_nanosleep can wait on, so the
// due time is turned into a CLOCK_MONOTONIC deadline from two readings taken together; over
// one frame the clocks do not drift apart measurably. The deadline is absolute, so time lost
// between the readings and the sleep is not slept again.
BOOL WaitForPerformanceCount(LONGLONG dueCount) {
  static const bool slackSet = [] {
    // The default timer slack lets the kernel wake us up to 50 us late to batch wake-ups;
    // a frame's due time is worth the precision.
    return prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL) == 0;
  }();
  (void)slackSet;
  LARGE_INTEGER now{};
  if (!QueryPerformanceCounter(&now)) return FALSE;
  timespec deadline{};
  if (clock_gettime(CLOCK_MONOTONIC, &deadline) != 0) return FALSE;
  const LONGLONG ahead = dueCount - now.QuadPart;
  if (ahead <= 0) return TRUE;
  const long long nanoseconds = ahead * (1000000000LL / kCounterFrequency);
  deadline.tv_sec += static_cast<time_t>(nanoseconds / 1000000000LL);
  deadline.tv_nsec += static_cast<long>(nanoseconds % 1000000000LL);
  if (deadline.tv_nsec >= 1000000000L) {
    deadline.tv_nsec -= 1000000000L;
    deadline.tv_sec += 1;
  }
  int result = 0;
  while ((result = clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr)) == EINTR) {
  }
  // The frame is drawn next: a screen saver's window destroyed during the sleep must be
  // known before (see FollowForeign).
  sdl_platform::FollowForeign();
  return result == 0 ? TRUE : FALSE;
}

BOOL AllocConsole() {
  // The console is the first thing the program makes: a terminal that goes away or a
  // Ctrl+C from it must already find the program ready.
  sdl_platform::InstallSignalHandling();
  auto& s = sdl_platform::State();
  if (s.consoleAttached) return FALSE;
  s.consoleAttached = true;
  s.consoleFreed = false;
  return TRUE;
}

BOOL FreeConsole() {
  auto& s = sdl_platform::State();
  if (!s.consoleAttached) return FALSE;
  s.consoleAttached = false;
  s.consoleFreed = true;
  return TRUE;
}

HANDLE GetStdHandle(DWORD which) {
  if (which == STD_INPUT_HANDLE) return &consoleStreams[0];
  if (which == STD_OUTPUT_HANDLE) return &consoleStreams[1];
  if (which == STD_ERROR_HANDLE) return &consoleStreams[2];
  return INVALID_HANDLE_VALUE;
}

BOOL WriteConsole(HANDLE console, const void* text, DWORD count, DWORD* written, LPVOID /*reserved*/) {
  if (written != nullptr) *written = 0;
  auto* stream = static_cast<ConsoleStream*>(console);
  if (stream != &consoleStreams[1] && stream != &consoleStreams[2]) return FALSE;
  if (text == nullptr || sdl_platform::State().consoleFreed) return FALSE;
  // Whatever the C library still buffers for the same stream goes first.
  std::fflush(stream->fd == 1 ? stdout : stderr);
  const char* p = static_cast<const char*>(text);
  DWORD done = 0;
  while (done < count) {
    const ssize_t n = ::write(stream->fd, p + done, count - done);
    if (n <= 0) break;
    done += static_cast<DWORD>(n);
  }
  if (written != nullptr) *written = done;
  return done == count ? TRUE : FALSE;
}

void GetSystemInfo(SYSTEM_INFO* info) {
  if (info == nullptr) return;
  *info = SYSTEM_INFO{};
  utsname uts{};
  uname(&uts);
  info->wProcessorArchitecture = Architecture(uts.machine);
  info->dwPageSize = static_cast<DWORD>(sysconf(_SC_PAGESIZE));
  info->dwAllocationGranularity = info->dwPageSize;
  const long processors = sysconf(_SC_NPROCESSORS_ONLN);
  info->dwNumberOfProcessors = processors > 0 ? static_cast<DWORD>(processors) : 1;
  info->dwActiveProcessorMask = processors >= 64 ? ~UINT_PTR{0} : (UINT_PTR{1} << processors) - 1;
  if (info->wProcessorArchitecture == PROCESSOR_ARCHITECTURE_INTEL ||
      info->wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64) {
    info->wProcessorLevel = static_cast<WORD>(CpuInfoField("cpu family"));
    info->wProcessorRevision =
        static_cast<WORD>(((CpuInfoField("model") & 0xFF) << 8) | (CpuInfoField("stepping") & 0xFF));
  }
}

BOOL GetVersionEx(OSVERSIONINFO* info) {
  if (info == nullptr || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFO)) return FALSE;
  utsname uts{};
  if (uname(&uts) != 0) return FALSE;
  unsigned major = 0, minor = 0, build = 0;
  std::sscanf(uts.release, "%u.%u.%u", &major, &minor, &build);
  info->dwMajorVersion = major;
  info->dwMinorVersion = minor;
  info->dwBuildNumber = build;
  info->dwPlatformId = VER_PLATFORM_POSIX;
  std::snprintf(info->szCSDVersion, sizeof info->szCSDVersion, "%s", uts.version);
  return TRUE;
}

const char* GetOperatingSystemName() {
  static const std::string name = [] {
    utsname uts{};
    return uname(&uts) == 0 ? std::string(uts.sysname) : std::string("unknown");
  }();
  return name.c_str();
}
