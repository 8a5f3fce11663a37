#pragma once
// A GLwindow on the scripted platform, with its log in memory.

#include <gtest/gtest.h>

#include <memory>

#include "glwindow/tests/forwarding_proc.h"
#include "platform/fake/fake_control.h"

namespace glwindow_test {

class FakeWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    GLwindowErrors() = ErrorRecord();
    lastCreateResult = -1;
    window = std::make_unique<GLwindow>();
    target = window.get();
  }
  void TearDown() override {
    window.reset();
    target = nullptr;
    GLwindowErrors().log = nullptr;
  }
  // Attaches the memory log to the window and the record, as the program does.
  void AttachLog() {
    window->log = log.file();
    GLwindowErrors().log = log.file();
  }
  void InitWindow() { ASSERT_TRUE(window->Init(ForwardingProc, "zoomscape", nullptr, nullptr)); }
  // Handles every queued message.
  static void Pump() {
    MSG msg{};
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
  }
  static std::string RecordText() { return GLwindowErrors().Text(); }

  MemoryLog log;
  std::unique_ptr<GLwindow> window;
};

}  // namespace glwindow_test
