/*
 * Sets up EGL step by step, from a display without a window system through a configuration and a
 * pbuffer to an OpenGL context made current on the constructing thread. The first step that fails
 * records its reason and ends the constructor, leaving the later handles null. The destructor
 * relies on those nulls to release just what was made.
 */
#include "platform/testgl/offscreen_gl.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

OffscreenGL::OffscreenGL(int width, int height) {
  auto getDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
      eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (getDisplay == nullptr) {
    reason = "EGL has no platform displays";
    return;
  }
  EGLDisplay dpy = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (dpy == EGL_NO_DISPLAY || !eglInitialize(dpy, nullptr, nullptr)) {
    reason = "no surfaceless EGL display";
    return;
  }
  // Kept only once initialised; before that the destructor has nothing to undo and returns at
  // once.
  display = dpy;
  const EGLint attributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RED_SIZE, 8,
                               EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                               EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
  EGLConfig config{};
  EGLint count = 0;
  if (!eglChooseConfig(dpy, attributes, &config, 1, &count) || count < 1) {
    reason = "no RGBA8 off-screen OpenGL configuration";
    return;
  }
  const EGLint size[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
  surface = eglCreatePbufferSurface(dpy, config, size);
  if (surface == EGL_NO_SURFACE) {
    surface = nullptr;
    reason = "off-screen surface not created";
    return;
  }
  // Must precede the context: EGL creates contexts for the bound API, which is OpenGL ES by
  // default.
  eglBindAPI(EGL_OPENGL_API);
  context = eglCreateContext(dpy, config, EGL_NO_CONTEXT, nullptr);
  if (context == EGL_NO_CONTEXT) {
    context = nullptr;
    reason = "OpenGL context not created";
    return;
  }
  current = eglMakeCurrent(dpy, surface, surface, context) == EGL_TRUE;
  if (!current) reason = "OpenGL context not made current";
}

OffscreenGL::~OffscreenGL() {
  if (display == nullptr) return;
  // Released first, since EGL puts off destroying a context or surface that is still current.
  eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (context != nullptr) eglDestroyContext(display, context);
  if (surface != nullptr) eglDestroySurface(display, surface);
  // The display is left initialised: terminating it unloads the driver, and whatever the
  // driver keeps until exit would then be reported as leaks of an unknown module.
}
