/*
 * Gives tests a window with a client area of a requested size. Open comes first, since
 * MoveCursorInClient and View use the handle and sizes it stores.
 */
#include "zoom/tests/fake_window.h"

#include "platform/fake/fake_control.h"

namespace {

LRESULT CALLBACK Procedure(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hWnd, message, wParam, lParam);
}

}  // namespace

FakeWindow::~FakeWindow() {
  // The window goes first, because a class cannot be unregistered while a window of it exists.
  if (hWnd != nullptr) DestroyWindow(hWnd);
  UnregisterClass("ZoomTestWindow", nullptr);
}

bool FakeWindow::Open(int clientWidth, int clientHeight) {
  WNDCLASSEX windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = Procedure;
  windowClass.lpszClassName = "ZoomTestWindow";
  RegisterClassEx(&windowClass);
  // Placed away from the screen's corner, so that screen and client positions differ.
  RECT outer{0, 0, clientWidth, clientHeight};
  // Grows the rectangle by the frame, moving left and top below zero, so the outer size is taken
  // from differences.
  AdjustWindowRect(&outer, WS_OVERLAPPEDWINDOW, FALSE);
  hWnd = CreateWindowEx(0, "ZoomTestWindow", "zoom test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100,
                        50, outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr,
                        nullptr, nullptr);
  width = clientWidth;
  height = clientHeight;
  return hWnd != nullptr;
}

void FakeWindow::MoveCursorInClient(int x, int y) {
  POINT p{x, y};
  // The fake cursor is set in screen coordinates.
  ClientToScreen(hWnd, &p);
  fake::SetCursor(p.x, p.y);
}

ZoomWindow FakeWindow::View() const {
  ZoomWindow view;
  view.width = width;
  view.height = height;
  view.hWnd = hWnd;
  return view;
}
