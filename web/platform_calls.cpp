// The platform calls the zoom engine and its console make, for the web page. The engine
// only ever reads the pointer, the clock and presents frames; everything else of the
// window layer belongs to the desktop shells and has no counterpart here.
#include <emscripten.h>

#include <cstdio>

#include "platform/desktop.h"
#include "platform/win32.h"
#include "web/platform_calls.h"

namespace {

// The counter of the desktop layer: 10 MHz, taken from the page's monotonic clock.
constexpr double kTicksPerMs = 10000.0;

POINT pointer{};
void (*beforePresent)() = nullptr;

}  // namespace

void SetPagePointer(int x, int y) { pointer = {x, y}; }
void SetBeforePresent(void (*call)()) { beforePresent = call; }

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
  count->QuadPart = static_cast<LONGLONG>(emscripten_get_now() * kTicksPerMs);
  return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  frequency->QuadPart = 10000000;
  return TRUE;
}

// The page never blocks its thread: the browser paces the frames, so no mode the page
// sets waits here.
void Sleep(DWORD) {}
BOOL WaitForPerformanceCount(LONGLONG) { return FALSE; }

// The canvas fills the page, so its coordinates are the client coordinates and the screen's.
BOOL GetCursorPos(POINT* point) {
  *point = pointer;
  return TRUE;
}
BOOL ScreenToClient(HWND, POINT*) { return TRUE; }

// The frame is drawn; the browser shows it when the page hands control back, so the
// program waits here for the next animation frame, the browser's own pace.
EM_ASYNC_JS(void, WaitForAnimationFrame, (), {
  await new Promise(function(shown) { requestAnimationFrame(shown); });
});

BOOL SwapBuffers(HDC) {
  if (beforePresent != nullptr) {
    void (*call)() = beforePresent;
    beforePresent = nullptr;
    call();
  }
  WaitForAnimationFrame();
  return TRUE;
}

// The console is the browser's: standard output goes to its log.
BOOL AllocConsole() { return TRUE; }
BOOL FreeConsole() { return TRUE; }
HANDLE GetStdHandle(DWORD) { return nullptr; }
BOOL WriteConsole(HANDLE, const void* text, DWORD count, DWORD* written, LPVOID) {
  std::fwrite(text, 1, count, stdout);
  std::fflush(stdout);
  if (written != nullptr) *written = count;
  return TRUE;
}
