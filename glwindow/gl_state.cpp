#include "glwindow/gl_state.h"

#include <GL/gl.h>

#include <cstring>

#include "glwindow/glwindow.h"
#include "platform/desktop.h"

PFNWGLSWAPINTERVALEXTPROC wglSwapIntervalEXT = nullptr;
PFNWGLGETSWAPINTERVALEXTPROC wglGetSwapIntervalEXT = nullptr;
void (*showMissingExtension)(HWND, const char*, const char*) = nullptr;
void (*quitAfterMissingExtension)() = nullptr;

namespace {

// The debug console's output stream is the process's console output, so the line goes
// where the program's DebugConsole writes, without this layer reaching up to that object.
void ConsoleLine(const char* text) {
  WriteConsole(GetStdHandle(STD_OUTPUT_HANDLE), text, static_cast<DWORD>(std::strlen(text)), nullptr, nullptr);
}

// Everything the zoom does not use is off; it draws unlit, untested textured quads.
void DisableUnused() {
  const GLenum unused[] = {
      GL_ALPHA_TEST,   GL_AUTO_NORMAL,  GL_BLEND,          GL_COLOR_MATERIAL, GL_DEPTH_TEST,
      GL_DITHER,       GL_FOG,          GL_LIGHTING,       GL_LINE_SMOOTH,    GL_LINE_STIPPLE,
      GL_LOGIC_OP,     GL_NORMALIZE,    GL_POINT_SMOOTH,   GL_POLYGON_SMOOTH, GL_POLYGON_STIPPLE,
      GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_TEXTURE_1D,     GL_TEXTURE_2D,
  };
  for (GLenum cap : unused) glDisable(cap);
}

// Texels go up exactly as they are stored.
void NeutralPixelTransfer() {
  glPixelStorei(GL_UNPACK_SWAP_BYTES, 0);
  glPixelStorei(GL_UNPACK_LSB_FIRST, 0);
  glPixelTransferi(GL_MAP_COLOR, 0);
  glPixelTransferi(GL_MAP_STENCIL, 0);
  glPixelTransferi(GL_INDEX_SHIFT, 0);
  glPixelTransferi(GL_INDEX_OFFSET, 0);
  for (GLenum scale : {GL_RED_SCALE, GL_GREEN_SCALE, GL_BLUE_SCALE, GL_ALPHA_SCALE, GL_DEPTH_SCALE})
    glPixelTransferf(scale, 1.0f);
  for (GLenum bias : {GL_RED_BIAS, GL_GREEN_BIAS, GL_BLUE_BIAS, GL_ALPHA_BIAS, GL_DEPTH_BIAS})
    glPixelTransferf(bias, 0.0f);
  glPixelZoom(1.0f, 1.0f);
}

// The swap interval is the window system's own (GLX or EGL here, WGL where the program
// began), and none of them lists it among OpenGL's extensions: the window system is asked
// instead of the extension string, and the entry points are looked up as ever.
void FindSwapControl() {
  if (CanSetSwapInterval()) {
    wglSwapIntervalEXT = reinterpret_cast<PFNWGLSWAPINTERVALEXTPROC>(wglGetProcAddress("wglSwapIntervalEXT"));
    wglGetSwapIntervalEXT =
        reinterpret_cast<PFNWGLGETSWAPINTERVALEXTPROC>(wglGetProcAddress("wglGetSwapIntervalEXT"));
    if (wglSwapIntervalEXT == nullptr || wglGetSwapIntervalEXT == nullptr)
      ConsoleLine("wglGetProcAddress() failure \n");
  } else {
    ConsoleLine("WGL_EXT_swap_control not supported \n");
    wglSwapIntervalEXT = nullptr;
    wglGetSwapIntervalEXT = nullptr;
  }
}

}  // namespace

bool InitGLState(HWND boxOwner) {
  DisableUnused();
  glFrontFace(GL_CCW);
  glCullFace(GL_BACK);
  glEnable(GL_CULL_FACE);
  NeutralPixelTransfer();
  FindSwapControl();
  if (!GLwindow::IsExtensionSupported("GL_EXT_packed_pixels")) {
    const char* text = "GL_EXT_packed_pixels not supported";
    if (showMissingExtension) {
      showMissingExtension(boxOwner, text, "Zoomscape Error");
    } else {
      MessageBox(boxOwner, text, "Zoomscape Error", MB_OK);
    }
    if (quitAfterMissingExtension) quitAfterMissingExtension();
  }
  return true;
}

bool ExtensionListHas(const char* list, const char* name) {
  if (list == nullptr || name == nullptr) return false;
  const size_t length = std::strlen(name);
  // An empty token (two blanks in a row) never matches, not even an empty name.
  if (length == 0) return false;
  const char* end = list + std::strlen(list);
  for (const char* token = list; token < end;) {
    const char* blank = std::strchr(token, ' ');
    const size_t tokenLength = blank ? static_cast<size_t>(blank - token) : static_cast<size_t>(end - token);
    if (tokenLength == length && std::memcmp(token, name, length) == 0) return true;
    token += tokenLength + 1;
  }
  return false;
}

bool GLwindow::IsExtensionSupported(const char* name) {
  return ExtensionListHas(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), name);
}
