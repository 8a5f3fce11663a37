#include "tools/render/offscreen_window.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>

bool OffscreenWindow::Open(int width, int height, std::string* error) {
  // Drawn off screen whatever display the environment names.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  // The window keeps Mesa's software rasteriser to two threads; rendering as fast as it
  // can, the renderer wants one per processor, which is that driver's own choice. The
  // driver reads the variable when the context is made.
  if (rasterThreads > 0) {
    setenv("LP_NUM_THREADS", std::to_string(rasterThreads).c_str(), 1);
  } else {
    setenv("LP_NUM_THREADS", std::to_string(std::max(1u, std::thread::hardware_concurrency())).c_str(), 0);
  }
  registered = RegisterContextWindowClass(kClassName, Procedure);
  if (!registered) {
    *error = "cannot register the off-screen window class";
    return false;
  }
  opening = this;
  hWnd = CreateWindowEx(0, kClassName, "zoomscape-render", WS_POPUP | WS_VISIBLE, 0, 0, width,
                        height, nullptr, nullptr, GetModuleHandle(nullptr), nullptr);
  opening = nullptr;
  if (hWnd == nullptr || context == nullptr) {
    *error = std::string("no off-screen OpenGL context: ") + (hWnd ? failure : "no window");
    return false;
  }
  // A new framebuffer holds whatever memory it was given; a frame that leaves a band
  // shows what is there, so every run starts from the same black.
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  opened = this;
  return true;
}

bool OffscreenWindow::CloseRequested() {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) closeRequested = true;
    else DispatchMessage(&msg);
  }
  return closeRequested;
}

void OffscreenWindow::Close() {
  if (opened == this) opened = nullptr;
  if (context != nullptr) {
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(context);
    context = nullptr;
  }
  if (hWnd != nullptr) DestroyWindow(hWnd);
  hWnd = nullptr;
  hDC = nullptr;
  if (registered) UnregisterClass(kClassName, GetModuleHandle(nullptr));
  registered = false;
}

// The context is made while the window is being created, as the program's window does.
LRESULT CALLBACK OffscreenWindow::Procedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
  if (message == WM_CREATE && opening != nullptr) opening->MakeContext(window);
  // The window stays, with its context: the render ends at the next whole frame instead.
  if (message == WM_CLOSE) {
    if (opened != nullptr) opened->closeRequested = true;
    return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

void OffscreenWindow::MakeContext(HWND window) {
  hDC = GetDC(window);
  if (!SetFramePixelFormat(hDC)) {
    failure = "no pixel format";
    return;
  }
  HGLRC made = wglCreateContext(hDC);
  if (made == nullptr || !wglMakeCurrent(hDC, made)) {
    failure = "the context cannot be made current";
    if (made != nullptr) wglDeleteContext(made);
    return;
  }
  context = made;
}

bool RegisterContextWindowClass(const char* name, WNDPROC procedure) {
  WNDCLASSEX windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_OWNDC;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = GetModuleHandle(nullptr);
  windowClass.lpszClassName = name;
  return RegisterClassEx(&windowClass) != 0;
}

bool SetFramePixelFormat(HDC dc) {
  PIXELFORMATDESCRIPTOR request{};
  request.nSize = sizeof request;
  request.nVersion = 1;
  request.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
  request.iPixelType = PFD_TYPE_RGBA;
  request.cColorBits = 32;
  request.cAlphaBits = 8;
  request.iLayerType = PFD_MAIN_PLANE;
  const int format = ChoosePixelFormat(dc, &request);
  return format != 0 && SetPixelFormat(dc, format, &request);
}

bool HasExtension(const char* name) {
  const char* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  if (all == nullptr) return false;
  const size_t length = std::strlen(name);
  // A hit counts only between spaces or the ends of the list. Looking for GL_EXT_texture in
  // "GL_EXT_texture3D GL_EXT_texture", the first hit is followed by 3 and passed over, and the
  // second one matches.
  for (const char* p = all; (p = std::strstr(p, name)) != nullptr; p += length) {
    const bool starts = p == all || p[-1] == ' ';
    const bool ends = p[length] == '\0' || p[length] == ' ';
    if (starts && ends) return true;
  }
  return false;
}

void SetDrawingState(int width, int height) {
  const GLenum off[] = {GL_ALPHA_TEST, GL_BLEND, GL_DEPTH_TEST, GL_DITHER, GL_FOG,
                        GL_LIGHTING, GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_TEXTURE_1D};
  for (GLenum capability : off) glDisable(capability);
  glFrontFace(GL_CCW);
  glCullFace(GL_BACK);
  glEnable(GL_CULL_FACE);
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // The modelview matrix stays selected on return, so later matrix calls act on it.
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(GL_TEXTURE_2D);
}
