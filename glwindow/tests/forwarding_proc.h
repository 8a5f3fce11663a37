#pragma once
// A window procedure that forwards the window messages to a GLwindow the way the
// program's does, and a log kept in memory.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "glwindow/glwindow.h"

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

}  // namespace glwindow_test
