// The window's OpenGL side: device context, pixel formats, palette and rendering context,
// obtained when the window is created and released when it goes.

#include <GL/gl.h>

#include <cstring>
#include <vector>

#include "glwindow/glwindow.h"

namespace {

// Obtains and releases what a window needs to be drawn by OpenGL. OnCREATE drives the sequence: it
// takes the device context, logs the formats on offer, sets one, builds a palette if that format
// needs it, then creates the rendering context and makes it current. Each step works on what the
// one before left in hDC, so the order is fixed. OnDESTROY undoes this, and the two palette
// handlers keep the colours right while the window lives. Failures go to the shared error record.
const char kClass[] = "GLwindow";

void Fail(const char* method, const char* message) {
  GLwindowErrors().Report(GENERIC, kClass, method, message);
}

// A driver may answer null; the log line then shows an empty string.
const char* GLText(GLenum name) {
  const GLubyte* text = glGetString(name);
  return text ? reinterpret_cast<const char*>(text) : "";
}

// Fields not set here stay zero, so no alpha, stencil or accumulation bits are asked for.
// ChoosePixelFormat looks for the nearest match, so these are wishes and the format obtained may
// differ.
PIXELFORMATDESCRIPTOR DefaultRequest(uint32_t colorBits) {
  PIXELFORMATDESCRIPTOR request{};
  request.nSize = sizeof request;
  request.nVersion = 1;
  request.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  request.iPixelType = PFD_TYPE_RGBA;
  request.cColorBits = static_cast<BYTE>(colorBits);
  request.cDepthBits = 16;
  request.iLayerType = PFD_MAIN_PLANE;
  return request;
}

struct FlagWord {
  DWORD flag;
  const char* word;
};

// Table order is the order of the words in the text, and each word brings its own trailing space.
// A double-buffered OpenGL window format gives "flags: WINDOW OPENGL DOUBLEBUFFER ".
const FlagWord kFlagWords[] = {
    {PFD_DRAW_TO_WINDOW, "WINDOW "},       {PFD_DRAW_TO_BITMAP, "BITMAP "},
    {PFD_SUPPORT_GDI, "GDI "},             {PFD_SUPPORT_OPENGL, "OPENGL "},
    {PFD_GENERIC_ACCELERATED, "GEN_ACCEL "}, {PFD_GENERIC_FORMAT, "GENERIC "},
    {PFD_NEED_PALETTE, "PALETTE "},        {PFD_NEED_SYSTEM_PALETTE, "SYSPALETTE "},
    {PFD_DOUBLEBUFFER, "DOUBLEBUFFER "},   {PFD_STEREO, "STEREO "},
    {PFD_SWAP_LAYER_BUFFERS, "SWAPLAYER "}, {PFD_SWAP_COPY, "SWAPCOPY "},
    {PFD_SWAP_EXCHANGE, "SWAPEXCHANGE "},
};

// Large enough for every flag and the widest numbers of all three lines.
char formatText[640];

// Intensity 0..255 of one channel of palette index i. A channel without bits is black
// (the plain formula would divide by zero); counts beyond 16 bits carry no index bits.
BYTE PaletteLevel(unsigned i, unsigned bits, unsigned shift) {
  if (bits == 0 || shift >= 32) return 0;
  if (bits > 16) bits = 16;
  // With 3 bits at shift 0, max is 7 and index 5 gives 5 * 255 / 7 = 182. At the 16-bit limit the
  // product is 65535 * 255, which still fits 32 bits.
  const unsigned max = (1u << bits) - 1;
  return static_cast<BYTE>(((i >> shift) & max) * 255u / max);
}

}  // namespace

// The request is copied, so the caller's structure may go afterwards. A window that already exists
// keeps its format, since Set_PixelFormat reads the request only when it runs.
void GLwindow::SetPixelFormatRequest(const PIXELFORMATDESCRIPTOR* request) {
  if (request)
    pfdRequest = *request;
  else
    pfdRequest.reset();
}

const char* GLwindow::PixelFormatText(const PIXELFORMATDESCRIPTOR* f, int number) {
  if (f == nullptr) return "no pixel format";
  // All thirteen words together with the prefix take 121 characters and the terminator, so 160 is
  // enough; a new entry in kFlagWords must still fit, because strcat checks nothing.
  char flags[160] = "flags: ";
  for (const FlagWord& fw : kFlagWords)
    if (f->dwFlags & fw.flag) std::strcat(flags, fw.word);
  // bReserved packs two counts: 0x21 reads as overlay 1 (low four bits) and underlay 2 (high four
  // bits).
  std::snprintf(formatText, sizeof formatText,
                "ID %2d: %s \n"
                " %s %2d, r%d:g%d:b%d:a%d, r<<%02d g<<%02d b<<%02d a<<%02d, ACCUM %2d, r%d:g%d:b%d:a%d \n"
                " depth %d, stencil %d, auxbuffers %d, overlay %d, underlay %d, visiblemask %d \n",
                number, flags, f->iPixelType == PFD_TYPE_RGBA ? "RGBA " : "INDEX", f->cColorBits,
                f->cRedBits, f->cGreenBits, f->cBlueBits, f->cAlphaBits, f->cRedShift, f->cGreenShift,
                f->cBlueShift, f->cAlphaShift, f->cAccumBits, f->cAccumRedBits, f->cAccumGreenBits,
                f->cAccumBlueBits, f->cAccumAlphaBits, f->cDepthBits, f->cStencilBits, f->cAuxBuffers,
                f->bReserved & 0x0F, (f->bReserved >> 4) & 0x0F, static_cast<int>(f->dwVisibleMask));
  return formatText;
}

void GLwindow::EnumPixelFormats(HDC dc) {
  if (log) std::fprintf(log, "[Pixel Format Enumeration]\n");
  PIXELFORMATDESCRIPTOR described{};
  // Format numbers start at 1 and run without gaps; the call answers 0 for the first number past
  // the end, which stops the loop.
  for (int number = 1; DescribePixelFormat(dc, number, sizeof described, &described) != 0; ++number)
    if (log) std::fprintf(log, "%s", PixelFormatText(&described, number));
  if (log) std::fprintf(log, "\n");
}

int GLwindow::Set_PixelFormat() {
  const PIXELFORMATDESCRIPTOR request = pfdRequest ? *pfdRequest : DefaultRequest(screen.bits);
  const int number = ChoosePixelFormat(hDC, &request);
  if (number == 0) {
    Fail("Set_PixelFormat", "ChoosePixelFormat() failed");
    return 0;
  }
  if (!SetPixelFormat(hDC, number, &request)) {
    Fail("Set_PixelFormat", "SetPixelFormat() failed");
    return 0;
  }
  if (log) {
    DescribePixelFormat(hDC, number, sizeof pfd, &pfd);
    std::fprintf(log, "Current pixel format: \n%s\n", PixelFormatText(&pfd, number));
  }
  return number;
}

void GLwindow::Set_Palette() {
  PIXELFORMATDESCRIPTOR format{};
  // Reads back the format really set on hDC, since the palette must follow its bit counts and
  // shifts and not those requested.
  DescribePixelFormat(hDC, GetPixelFormat(hDC), sizeof format, &format);
  if (!(format.dwFlags & PFD_NEED_PALETTE)) return;
  // One entry per index; a palette record counts its entries in 16 bits.
  if (format.cColorBits > 15) return;
  const unsigned n = 1u << format.cColorBits;
  // LOGPALETTE declares room for a single entry, so the record is laid out in a byte buffer sized
  // for n of them; 8 colour bits make n 256.
  std::vector<unsigned char> storage(LogPaletteBytes(n));
  LOGPALETTE* palette = reinterpret_cast<LOGPALETTE*>(storage.data());
  palette->palVersion = 0x300;
  palette->palNumEntries = static_cast<WORD>(n);
  for (unsigned i = 0; i < n; ++i) {
    PALETTEENTRY& e = palette->palPalEntry[i];
    e.peRed = PaletteLevel(i, format.cRedBits, format.cRedShift);
    e.peGreen = PaletteLevel(i, format.cGreenBits, format.cGreenShift);
    e.peBlue = PaletteLevel(i, format.cBlueBits, format.cBlueShift);
    e.peFlags = 0;
  }
  if (hPalette) DeleteObject(hPalette);
  hPalette = CreatePalette(palette);
  if (hPalette) {
    SelectPalette(hDC, hPalette, FALSE);
    RealizePalette(hDC);
  }
}

int GLwindow::OnCREATE(HWND window, WPARAM, LPARAM) {
  hWnd = window;
  destroying = false;
  hDC = GetDC(hWnd);
  EnumPixelFormats(hDC);
  // The pixel format has to be set before wglCreateContext, which builds the context for the
  // format of hDC. Set_PixelFormat has already reported its reason, and that text is reported
  // again under this method's name.
  if (Set_PixelFormat() == 0) {
    ErrorRecord& record = GLwindowErrors();
    record.Report(GENERIC, kClass, "OnCREATE", record.Text());
    return 0;
  }
  Set_Palette();
  hRC = wglCreateContext(hDC);
  if (hRC == nullptr) {
    Fail("OnCREATE", "wglCreateContext() failure");
    return 0;
  }
  if (!wglMakeCurrent(hDC, hRC)) {
    Fail("OnCREATE", "wglMakeCurrent() failure");
    return 0;
  }
  // glGetString answers only while a context is current, so these lines must follow
  // wglMakeCurrent.
  if (log) {
    std::fprintf(log, "GL_VENDOR:     %s \n", GLText(GL_VENDOR));
    std::fprintf(log, "GL_RENDERER:   %s \n", GLText(GL_RENDERER));
    std::fprintf(log, "GL_VERSION:    %s \n", GLText(GL_VERSION));
    std::fprintf(log, "GL_EXTENSIONS: %s \n\n", GLText(GL_EXTENSIONS));
  }
  return 1;
}

int GLwindow::OnDESTROY(HWND, WPARAM, LPARAM) {
  // The null tests cover a creation that stopped before a context or a palette was made. The
  // context is taken off the thread before it is deleted.
  if (hRC) {
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(hRC);
    hRC = nullptr;
  }
  if (hPalette) {
    DeleteObject(hPalette);
    hPalette = nullptr;
  }
  ReleaseDC(hWnd, hDC);
  hDC = nullptr;
  hWnd = nullptr;
  return 1;
}

void GLwindow::ReselectPalette() {
  // Makes the next RealizePalette map the whole palette afresh instead of relying on its earlier
  // mapping. Callers check hPalette first.
  UnrealizeObject(hPalette);
  SelectPalette(hDC, hPalette, FALSE);
  RealizePalette(hDC);
}

int GLwindow::OnQUERYNEWPALETTE(HWND, WPARAM, LPARAM) {
  if (hRC && hPalette) ReselectPalette();
  return 1;
}

int GLwindow::OnPALETTECHANGED(HWND, WPARAM wParam, LPARAM) {
  // wParam names the window whose palette caused the message. Answering our own change by
  // realising again could set off an endless round of these messages.
  if (hRC && hPalette && reinterpret_cast<HWND>(wParam) != hWnd) {
    ReselectPalette();
    InvalidateRect(hWnd, nullptr, FALSE);
  }
  return 1;
}
