#pragma once
// The processor and the operating system as the running system reports them.

#include "platform/win32_types.h"

#define PROCESSOR_ARCHITECTURE_INTEL 0    // 32-bit x86
#define PROCESSOR_ARCHITECTURE_MIPS 1
#define PROCESSOR_ARCHITECTURE_ALPHA 2
#define PROCESSOR_ARCHITECTURE_PPC 3
#define PROCESSOR_ARCHITECTURE_ARM 5
#define PROCESSOR_ARCHITECTURE_IA64 6
#define PROCESSOR_ARCHITECTURE_AMD64 9    // x86-64
#define PROCESSOR_ARCHITECTURE_ARM64 12
#define PROCESSOR_ARCHITECTURE_UNKNOWN 0xFFFF

struct SYSTEM_INFO {
  WORD wProcessorArchitecture;
  WORD wReserved;
  DWORD dwPageSize;
  LPVOID lpMinimumApplicationAddress;
  LPVOID lpMaximumApplicationAddress;
  UINT_PTR dwActiveProcessorMask;
  DWORD dwNumberOfProcessors;
  DWORD dwProcessorType;
  DWORD dwAllocationGranularity;
  WORD wProcessorLevel;     // x86: the family number
  WORD wProcessorRevision;  // x86: model in the high byte, stepping in the low byte
};

// OSVERSIONINFO platform ids.
#define VER_PLATFORM_WIN32s 0
#define VER_PLATFORM_WIN32_WINDOWS 1
#define VER_PLATFORM_WIN32_NT 2
#define VER_PLATFORM_POSIX 3     // any other system; GetOperatingSystemName (desktop.h) names it

struct OSVERSIONINFO {
  DWORD dwOSVersionInfoSize;  // 148
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  char szCSDVersion[128];     // service-pack text; here the kernel's version text
};
static_assert(sizeof(OSVERSIONINFO) == 148, "the version record is 148 bytes");

// Fills in the processor architecture, level, revision and count of the running machine.
void GetSystemInfo(SYSTEM_INFO* info);
// Fills in the system's version: major, minor and build are the first three release numbers of the running kernel; FALSE when the size member is not 148.
BOOL GetVersionEx(OSVERSIONINFO* info);
