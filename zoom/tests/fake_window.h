#pragma once
// A window of the fake platform for the engine to follow: its client size and where the
// pointer is inside it.

#include "platform/win32.h"
#include "zoom/zoomer.h"

class FakeWindow {
 public:
  FakeWindow() = default;
  ~FakeWindow();
  FakeWindow(const FakeWindow&) = delete;
  FakeWindow& operator=(const FakeWindow&) = delete;

  bool Open(int clientWidth, int clientHeight);
  // Places the fake pointer at a client position of the window.
  void MoveCursorInClient(int x, int y);
  // The values the shell would lend the engine for this window.
  ZoomWindow View() const;

 private:
  HWND hWnd = nullptr;
  int width = 0;
  int height = 0;
};
