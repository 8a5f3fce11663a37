#include "zoom/tests/console_capture.h"

#include "platform/fake/fake_control.h"

// The fake platform keeps everything written to the console; a capture reads what came
// after its start (or its last Clear).
ConsoleCapture::ConsoleCapture() { Clear(); }
ConsoleCapture::~ConsoleCapture() = default;
std::string ConsoleCapture::Text() const {
  const std::string all = fake::ConsoleOutput();
  return start <= all.size() ? all.substr(start) : all;
}
void ConsoleCapture::Clear() { start = fake::ConsoleOutput().size(); }
