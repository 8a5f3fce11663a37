#pragma once
// A GLwindow on the scripted platform, with its log in memory and a window procedure
// that forwards the window messages the way the program's does.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "glwindow/glwindow.h"
#include "platform/fake/fake_control.h"

namespace glwindow_test {

// The window the procedure forwards to, and what OnCREATE answered last.
inline GLwindow* target = nullptr;
inline int lastCreateResult = -1;

inline LRESULT CALLBACK ForwardingProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (target == nullptr) return DefWindowProc(hWnd, message, wParam, lParam);
  switch (message) {
    case WM_CREATE: lastCreateResult = target->OnCREATE(hWnd, wParam, lParam); return 0;
    case WM_DESTROY: target->OnDESTROY(hWnd, wParam, lParam); return 0;
    case WM_MOVE: target->OnMOVE(hWnd, wParam, lParam); return 0;
    case WM_SIZE: target->OnSIZE(hWnd, wParam, lParam); return 0;
    case WM_ACTIVATE: target->OnACTIVATE(hWnd, wParam, lParam); return 0;
    case WM_ACTIVATEAPP: target->OnACTIVATEAPP(hWnd, wParam, lParam); return 0;
    case WM_QUERYNEWPALETTE: return target->OnQUERYNEWPALETTE(hWnd, wParam, lParam);
    case WM_PALETTECHANGED: target->OnPALETTECHANGED(hWnd, wParam, lParam); return 0;
    default: return DefWindowProc(hWnd, message, wParam, lParam);
  }
}

// The log as a memory stream.
class MemoryLog {
 public:
  MemoryLog() : stream(open_memstream(&data, &size)) {}
  ~MemoryLog() {
    std::fclose(stream);
    std::free(data);
  }
  FILE* file() const { return stream; }
  std::string Text() {
    std::fflush(stream);
    return std::string(data, size);
  }

 private:
  char* data = nullptr;
  size_t size = 0;
  FILE* stream;
};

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
