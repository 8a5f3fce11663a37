// The pointer, a finger and the keys, through the browser's events. The callbacks run while
// the frame loop waits for the browser, so they only note what happened; the loop acts on
// it before its next frame, as the window program handles its messages between frames.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstring>

#include "web/page.h"
#include "web/platform_calls.h"

namespace {

// After the last pointer move the autopilot waits this long before it takes over again.
constexpr double kIdleBeforeAutopilotMs = 3000.0;

void PointAt(double cssX, double cssY) {
  const double ratio = emscripten_get_device_pixel_ratio();
  SetPagePointer(static_cast<int>(cssX * ratio), static_cast<int>(cssY * ratio));
  page.lastSteered = emscripten_get_now();
}

EM_BOOL OnMouseMove(int, const EmscriptenMouseEvent* e, void*) {
  PointAt(e->targetX, e->targetY);
  return EM_TRUE;
}

EM_BOOL OnTouch(int, const EmscriptenTouchEvent* e, void*) {
  if (e->numTouches > 0) PointAt(e->touches[0].targetX, e->touches[0].targetY);
  return EM_TRUE;  // no scrolling or zooming of the page under the finger
}

bool Is(const EmscriptenKeyboardEvent* e, const char* key) { return std::strcmp(e->key, key) == 0; }

EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* e, void*) {
  if (e->ctrlKey || e->altKey || e->metaKey) return EM_FALSE;  // the browser's own keys
  PageRequests& r = page.requests;
  if (Is(e, "ArrowUp")) r.speedSteps += 1;
  else if (Is(e, "ArrowDown")) r.speedSteps -= 1;
  else if (e->repeat) return EM_FALSE;
  else if (Is(e, "p")) r.togglePause = !r.togglePause;
  else if (Is(e, "s")) r.step = true;
  else if (Is(e, "a")) r.toggleAutopilot = !r.toggleAutopilot;
  else if (Is(e, "F12")) r.frameShot = true;
  else return EM_FALSE;
  return EM_TRUE;
}

EM_BOOL OnResize(int, const EmscriptenUiEvent*, void*) {
  double cssWidth = 0, cssHeight = 0;
  emscripten_get_element_css_size("#zoom", &cssWidth, &cssHeight);
  const double ratio = emscripten_get_device_pixel_ratio();
  page.requests.resizedWidth = std::max(1, static_cast<int>(cssWidth * ratio + 0.5));
  page.requests.resizedHeight = std::max(1, static_cast<int>(cssHeight * ratio + 0.5));
  return EM_FALSE;
}

}  // namespace

void ListenToInput() {
  emscripten_set_mousemove_callback("#zoom", nullptr, EM_FALSE, OnMouseMove);
  emscripten_set_touchstart_callback("#zoom", nullptr, EM_FALSE, OnTouch);
  emscripten_set_touchmove_callback("#zoom", nullptr, EM_FALSE, OnTouch);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnKeyDown);
  emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnResize);
}

void SteerNextCycle() {
  ZoomWindow& w = page.zoomer.window;
  const bool starting = page.zoomer.cycles < 3;
  const bool idle = emscripten_get_now() - page.lastSteered > kIdleBeforeAutopilotMs;
  w.cursorHeld = starting;
  w.heldCursor = POINT{page.width / 2, page.height / 2};
  w.autopilot = !starting && page.autopilotOn && idle ? &page.autopilot : nullptr;
}
