/*
 * These tests run DebugConsole against the fake platform, which records console calls and the text
 * written. Each test starts from a reset fake, builds a console and compares Printf's return value
 * with the recorded output, so the count and the characters are checked separately.
 */
#include "diag/debug_console.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/fake/fake_control.h"

namespace {

class DebugConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override { fake::Reset(); }
};

TEST_F(DebugConsoleTest, AttachesOnConstructionAndFreesOnDestruction) {
  {
    // The inner block ends the console's life before the checks on its release.
    DebugConsole console;
    EXPECT_TRUE(fake::ConsoleAllocated());
    EXPECT_EQ(console.output, GetStdHandle(STD_OUTPUT_HANDLE));
    EXPECT_EQ(console.input, GetStdHandle(STD_INPUT_HANDLE));
    EXPECT_EQ(console.error, GetStdHandle(STD_ERROR_HANDLE));
  }
  EXPECT_FALSE(fake::ConsoleAllocated());
  EXPECT_EQ(fake::CountCalls("FreeConsole"), 1);
}

TEST_F(DebugConsoleTest, WritesFormattedTextAsItStandsAndCountsIt) {
  DebugConsole console;
  // 18 counts the space and the line end after "windowed 640x480".
  EXPECT_EQ(console.Printf("windowed %dx%d \n", 640, 480), 18);
  // No line end of its own: the next text continues the same line.
  EXPECT_EQ(console.Printf("%s", "part one, "), 10);
  console.Printf("part two \n");
  EXPECT_EQ(fake::ConsoleOutput(), "windowed 640x480 \npart one, part two \n");
}

TEST_F(DebugConsoleTest, OverlongTextIsCutToTheBufferNotOverrun) {
  DebugConsole console;
  const std::string longText(3000, 'x');
  // The text needs 3001 characters, so the cut drops the "!" as well as the surplus x's.
  EXPECT_EQ(console.Printf("%s!", longText.c_str()), 1023);
  EXPECT_EQ(fake::ConsoleOutput(), std::string(1023, 'x'));
  EXPECT_EQ(console.buffer[1023], '\0');
  // Exactly filling the buffer minus its terminator is written whole.
  fake::Reset();
  // The first console is still alive here; both are destroyed at the end of the test.
  DebugConsole second;
  EXPECT_EQ(second.Printf("%s", std::string(1023, 'y').c_str()), 1023);
  EXPECT_EQ(fake::ConsoleOutput(), std::string(1023, 'y'));
}

TEST_F(DebugConsoleTest, EmptyTextWritesNothing) {
  DebugConsole console;
  EXPECT_EQ(console.Printf("%s", ""), 0);
  EXPECT_EQ(fake::ConsoleOutput(), "");
}

}  // namespace
