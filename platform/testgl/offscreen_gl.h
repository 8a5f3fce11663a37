#pragma once
// A real OpenGL context drawing into an RGBA8 off-screen surface, for the tests and the
// benchmarks that draw without a window (against the fake platform, or the zoom alone).
// Made through Mesa's surfaceless EGL: no display server and no window are needed. The
// surface has alpha bits, which keeps glReadPixels of 5551 pictures exact; it is single-
// buffered, so frames are finished with glFinish.

class OffscreenGL {
 public:
  OffscreenGL(int width, int height);
  ~OffscreenGL();
  OffscreenGL(const OffscreenGL&) = delete;
  OffscreenGL& operator=(const OffscreenGL&) = delete;

  // True when the context exists and is current on this thread.
  bool ok() const { return current; }
  // What failed, for a message, when not ok().
  const char* failure() const { return reason; }

 private:
  void* display = nullptr;
  void* surface = nullptr;
  void* context = nullptr;
  bool current = false;
  const char* reason = "";
};
