#include "diag/system_report.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/fake/fake_control.h"

namespace {

// Runs the report into a memory stream and returns what it wrote.
std::string Report(bool* result = nullptr) {
  char* data = nullptr;
  size_t size = 0;
  FILE* stream = open_memstream(&data, &size);
  const bool ok = SystemReport(stream);
  std::fclose(stream);
  std::string text(data, size);
  std::free(data);
  if (result) *result = ok;
  return text;
}

SYSTEM_INFO Machine(WORD architecture, WORD level, WORD revision, DWORD processors) {
  SYSTEM_INFO info{};
  info.wProcessorArchitecture = architecture;
  info.wProcessorLevel = level;
  info.wProcessorRevision = revision;
  info.dwNumberOfProcessors = processors;
  return info;
}

OSVERSIONINFO Version(DWORD platform, DWORD major, DWORD minor, DWORD build, const char* text) {
  OSVERSIONINFO v{};
  v.dwOSVersionInfoSize = sizeof v;
  v.dwPlatformId = platform;
  v.dwMajorVersion = major;
  v.dwMinorVersion = minor;
  v.dwBuildNumber = build;
  std::snprintf(v.szCSDVersion, sizeof v.szCSDVersion, "%s", text);
  return v;
}

class SystemReportTest : public ::testing::Test {
 protected:
  void SetUp() override { fake::Reset(); }
};

TEST_F(SystemReportTest, NoStreamWritesNothingAndFails) {
  EXPECT_FALSE(SystemReport(nullptr));
}

TEST_F(SystemReportTest, DefaultMachineGivesTwoLinesAndAnEmptyLine) {
  bool ok = false;
  const std::string text = Report(&ok);
  EXPECT_TRUE(ok);
  // The fake's defaults: Intel level 6, one processor, 10 MHz counter, NT 5.1 build 2600.
  EXPECT_EQ(text.substr(0, std::strlen("Intel Pentium II [rev 0x")), "Intel Pentium II [rev 0x");
  EXPECT_NE(text.find("] (1 x) QPC freq 10000000 Hz \nOS NT 5.1 build 2600 Service Pack 2 \n\n"),
            std::string::npos)
      << text;
}

TEST_F(SystemReportTest, ProcessorLineForEachArchitectureAndLevel) {
  struct Case {
    SYSTEM_INFO info;
    const char* line;
  };
  const Case cases[] = {
      {Machine(PROCESSOR_ARCHITECTURE_INTEL, 3, 0x0302, 1), "Intel 386 [rev 0x0302] (1 x) "},
      {Machine(PROCESSOR_ARCHITECTURE_INTEL, 4, 0x0803, 1), "Intel 486 [rev 0x0803] (1 x) "},
      {Machine(PROCESSOR_ARCHITECTURE_INTEL, 5, 0x020C, 2), "Intel Pentium [rev 0x020C] (2 x) "},
      {Machine(PROCESSOR_ARCHITECTURE_INTEL, 6, 0x0801, 1), "Intel Pentium II [rev 0x0801] (1 x) "},
      {Machine(PROCESSOR_ARCHITECTURE_INTEL, 7, 0x0063, 4), "Intel Pentium III [rev 0x0063] (4 x) "},
      // A level the table does not name keeps the revision piece.
      {Machine(PROCESSOR_ARCHITECTURE_INTEL, 15, 0xABCD, 8), "[rev 0xABCD] (8 x) "},
      // Other architectures, this machine's x86-64 among them, begin with the count.
      {Machine(PROCESSOR_ARCHITECTURE_AMD64, 6, 0x9E0A, 16), "(16 x) "},
      {Machine(PROCESSOR_ARCHITECTURE_ALPHA, 21064, 0x0001, 1), "(1 x) "},
      {Machine(PROCESSOR_ARCHITECTURE_ARM64, 8, 0, 4), "(4 x) "},
  };
  for (const Case& c : cases) {
    fake::Reset();
    fake::SetSystemInfo(c.info);
    const std::string expected = std::string(c.line) + "QPC freq 10000000 Hz \n";
    const std::string text = Report();
    EXPECT_EQ(text.substr(0, text.find('\n') + 1), expected);
  }
}

TEST_F(SystemReportTest, OperatingSystemLineForEachPlatform) {
  struct Case {
    OSVERSIONINFO version;
    const char* line;
  };
  const Case cases[] = {
      {Version(VER_PLATFORM_WIN32_NT, 4, 0, 1381, "Service Pack 6"), "OS NT 4.0 build 1381 Service Pack 6 \n\n"},
      // NT keeps the whole build number.
      {Version(VER_PLATFORM_WIN32_NT, 5, 0, 0x12345, ""), "OS NT 5.0 build 74565  \n\n"},
      // The 95 family has other data in the high word: only the low 16 bits are the build.
      {Version(VER_PLATFORM_WIN32_WINDOWS, 4, 10, 0x040A08AE, " A "), "OS Windows 4.10 build 2222  A  \n\n"},
      {Version(VER_PLATFORM_WIN32s, 3, 11, 0x00010000, ""), "OS Windows 3.11 build 0  \n\n"},
      // This system: its own name, the kernel's release numbers and version text.
      {Version(VER_PLATFORM_POSIX, 6, 1, 76, "#1 SMP PREEMPT_DYNAMIC Debian 6.1.76-1"),
       "OS Linux 6.1 build 76 #1 SMP PREEMPT_DYNAMIC Debian 6.1.76-1 \n\n"},
  };
  for (const Case& c : cases) {
    fake::Reset();
    fake::SetVersionInfo(c.version);
    fake::SetOperatingSystemName("Linux");
    const std::string text = Report();
    EXPECT_EQ(text.substr(text.find('\n') + 1), c.line);
  }
}

TEST_F(SystemReportTest, CounterFrequencyIsItsLow32Bits) {
  // 2^32 + 3579545: a counter faster than 32 bits can count per second prints its low word.
  fake::SetCounterFrequency(4298546841LL);
  fake::SetSystemInfo(Machine(PROCESSOR_ARCHITECTURE_AMD64, 6, 0, 2));
  EXPECT_EQ(Report().substr(0, 32), "(2 x) QPC freq 3579545 Hz \nOS NT");
}

}  // namespace
