/*
 * These tests check the line ErrorRecord composes, its replacement by the next report, and what
 * reaches the log. Most use a record without a log; the nested case reads a temporary file back,
 * and the last gives the record a stream that cannot be written. The tests open and close those
 * streams themselves, as the record only borrows them.
 */
#include "diag/error_record.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Reads from the start whatever the position, since the reports leave the stream at its end. The
// character stays an int until it is compared, so that a 0xFF byte is not taken for EOF.
std::string ReadAll(FILE* f) {
  std::string s;
  std::rewind(f);
  for (int c; (c = std::fgetc(f)) != EOF;) s += static_cast<char>(c);
  return s;
}

struct Composition {
  int code;
  const char* className;
  const char* method;
  const char* message;
  const char* text;
};

TEST(ErrorRecord, ComposesClassMethodCodeAndMessage) {
  // 8 and -1 lie just outside the known codes on either side; -1 turns into a huge unsigned index
  // and so fails the same bound check. Null names leave only the "::" between them.
  const Composition cases[] = {
      {GENERIC, "GLwindow", "Init", "RegisterClassEx() failed",
       "GLwindow::Init() error GENERIC: RegisterClassEx() failed"},
      {UNSUPPORTED, "Image0", "Create", "bits per pixel",
       "Image0::Create() error UNSUPPORTED: bits per pixel"},
      {NONE, "A", "B", "m", "A::B() error NONE: m"},
      {IO, "A", "B", "m", "A::B() error IO: m"},
      {8, "A", "B", "m", "A::B() error UNKNOWN: m"},
      {-1, "A", "B", "m", "A::B() error UNKNOWN: m"},
      {MEMORY, nullptr, nullptr, "m", "::() error MEMORY: m"},
      {INVALIDARG, "A", "B", nullptr, "A::B() error INVALIDARG: "},
  };
  for (const Composition& c : cases) {
    ErrorRecord record;
    record.Report(c.code, c.className, c.method, c.message);
    EXPECT_STREQ(record.Text(), c.text) << "code " << c.code;
  }
}

TEST(ErrorRecord, StartsEmptyAndEachReportReplacesTheText) {
  ErrorRecord record;
  EXPECT_STREQ(record.Text(), "");
  record.Report(GENERIC, "A", "First", "one");
  record.Report(GENERIC, "A", "Second", "two");
  EXPECT_STREQ(record.Text(), "A::Second() error GENERIC: two");
}

TEST(ErrorRecord, NestedReportWrapsItsOwnTextAndLogsBothLines) {
  FILE* log = std::tmpfile();
  ASSERT_NE(log, nullptr);
  ErrorRecord record;
  record.log = log;
  record.Report(GENERIC, "GLwindow", "SetScreen", "graphics mode not supported");
  // The message points into the very string that Report replaces, so this passes only while the
  // new line is composed before the old text is given up.
  record.Report(GENERIC, "GLwindow", "FullScreen", record.Text());
  EXPECT_STREQ(record.Text(),
               "GLwindow::FullScreen() error GENERIC: GLwindow::SetScreen() error GENERIC: "
               "graphics mode not supported");
  EXPECT_EQ(ReadAll(log),
            "GLwindow::SetScreen() error GENERIC: graphics mode not supported \n"
            "GLwindow::FullScreen() error GENERIC: GLwindow::SetScreen() error GENERIC: "
            "graphics mode not supported \n");
  std::fclose(log);
}

TEST(ErrorRecord, FailedWriteDetachesTheLogForGood) {
  // A stream opened for reading only refuses every write.
  FILE* readOnly = std::fopen("/dev/null", "r");
  ASSERT_NE(readOnly, nullptr);
  ErrorRecord record;
  record.log = readOnly;
  // The failed write must cost only the log line: the text is set before the log is tried.
  record.Report(GENERIC, "A", "B", "lost");
  EXPECT_EQ(record.log, nullptr);
  EXPECT_STREQ(record.Text(), "A::B() error GENERIC: lost");

  // With the log now null, this report skips writing altogether, and the pointer must stay null.
  record.Report(GENERIC, "A", "B", "kept only in the text");
  EXPECT_EQ(record.log, nullptr);
  EXPECT_STREQ(record.Text(), "A::B() error GENERIC: kept only in the text");
  std::fclose(readOnly);
}

}  // namespace
