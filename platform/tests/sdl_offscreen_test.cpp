// The SDL backend with SDL's offscreen video driver: real windows and real OpenGL
// contexts with no X server. Run with SDL_VIDEODRIVER=offscreen.

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <GL/glext.h>

#include <cstring>
#include <thread>
#include <string>
#include <vector>

#include "platform/desktop.h"
#include "platform/win32.h"

namespace {

// Opens windows on the offscreen driver and compares what the platform layer reports with what
// OpenGL, the display or the operating system says. Creating a window through Open sends WM_CREATE
// to GLProc, which picks a format, makes a context current and leaves its results in these
// globals, so a test can draw or query as soon as Open returns. SetUp resets the message log and
// the format but not the context. That one goes when WM_DESTROY arrives, which is why tests
// destroy their windows at the end.
std::vector<UINT> seen;
int chosenFormat = 0;
HGLRC context = nullptr;

// A request for a 32-bit OpenGL format, double-buffered or not.
PIXELFORMATDESCRIPTOR Request32(DWORD buffering) {
  PIXELFORMATDESCRIPTOR request{};
  request.nSize = sizeof request;
  request.nVersion = 1;
  // The caller's flag is added here: PFD_DOUBLEBUFFER from GLProc, 0 from PlainGLWindow for a
  // single-buffered request.
  request.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | buffering;
  request.iPixelType = PFD_TYPE_RGBA;
  request.cColorBits = 32;
  return request;
}

// A window class whose windows each keep their own device context, as GL windows do.
bool RegisterOwnDcClass(const char* name, WNDPROC procedure) {
  WNDCLASSEX wc{};
  wc.cbSize = sizeof wc;
  // The tests call GetDC again after creation and count on getting the device context whose format
  // was set.
  wc.style = CS_OWNDC;
  wc.lpfnWndProc = procedure;
  wc.hInstance = GetModuleHandle(nullptr);
  wc.lpszClassName = name;
  return RegisterClassEx(&wc) != 0;
}

// What a GL window does at creation: its own device context, a chosen and set format, a
// current context.
LRESULT CALLBACK GLProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Logged before any handling, so the order of arrival is kept for messages that go on to
  // DefWindowProc too.
  seen.push_back(message);
  if (message == WM_CREATE) {
    HDC dc = GetDC(hWnd);
    const PIXELFORMATDESCRIPTOR request = Request32(PFD_DOUBLEBUFFER);
    chosenFormat = ChoosePixelFormat(dc, &request);
    // Returning 0 from WM_CREATE lets the creation go on, so a failed step shows up later, as a
    // zero chosenFormat or as no current context.
    if (chosenFormat == 0 || !SetPixelFormat(dc, chosenFormat, &request)) return 0;
    context = wglCreateContext(dc);
    if (context == nullptr || !wglMakeCurrent(dc, context)) return 0;
    return 0;
  }
  if (message == WM_DESTROY && context != nullptr) {
    // The context is released before it is deleted, and the global is cleared so that a later
    // WM_DESTROY does not delete the same handle again.
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(context);
    context = nullptr;
  }
  return DefWindowProc(hWnd, message, wParam, lParam);
}

class Offscreen : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(RegisterOwnDcClass("OffscreenTest", GLProc)); }
  void SetUp() override {
    seen.clear();
    chosenFormat = 0;
  }
  HWND Open(int width, int height) {
    RECT r{0, 0, width, height};
    const DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN;
    // Grows the wanted client area by the frame this style has. Left and top can become negative,
    // so the size is a difference: with a 3-pixel border, 0..640 becomes -3..643, which is 646
    // wide. The window must be created with the same style for the client area to come out right.
    AdjustWindowRect(&r, style, FALSE);
    return CreateWindowEx(0, "OffscreenTest", "offscreen", style, 0, 0, r.right - r.left, r.bottom - r.top,
                          nullptr, nullptr, GetModuleHandle(nullptr), nullptr);
  }
};

TEST_F(Offscreen, AWindowGetsARealCurrentContextDuringCreation) {
  HWND w = Open(640, 480);
  ASSERT_NE(w, nullptr);
  // The test pumps no messages, so these all arrive inside CreateWindowEx. WM_CREATE comes first,
  // which means the context already exists when WM_SIZE is handled.
  EXPECT_EQ(seen, (std::vector<UINT>{WM_CREATE, WM_SIZE, WM_MOVE, WM_ACTIVATEAPP, WM_ACTIVATE}));
  ASSERT_NE(chosenFormat, 0);
  ASSERT_NE(wglGetCurrentContext(), nullptr);
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  ASSERT_NE(version, nullptr);
  EXPECT_NE(glGetString(GL_RENDERER), nullptr);

  // The context draws: a cleared colour reads back.
  glViewport(0, 0, 640, 480);
  glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glFinish();
  // Starts as zeros, so a read that writes nothing fails the check for red. The read comes before
  // SwapBuffers because the back buffer's contents are undefined after a swap.
  unsigned char pixel[4] = {0, 0, 0, 0};
  glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  EXPECT_EQ(pixel[0], 255);
  EXPECT_EQ(pixel[1], 0);
  EXPECT_TRUE(SwapBuffers(GetDC(w)));
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 640);

  EXPECT_TRUE(DestroyWindow(w));
  // DestroyWindow sent WM_DESTROY to GLProc, which released the context.
  EXPECT_EQ(wglGetCurrentContext(), nullptr);
}

TEST_F(Offscreen, TheChosenFormatIsDescribedAsTheContextReallyHasIt) {
  HWND w = Open(320, 240);
  ASSERT_NE(w, nullptr);
  HDC dc = GetDC(w);
  PIXELFORMATDESCRIPTOR listed{}, actual{};
  // Formats are numbered from 1 and the call returns how many there are, so count + 1 is the first
  // invalid number and gives 0. There must be at least two for the attempt at a different format
  // further down.
  const int count = DescribePixelFormat(dc, 1, sizeof listed, &listed);
  ASSERT_GT(count, 1);
  EXPECT_EQ(DescribePixelFormat(dc, count + 1, sizeof listed, &listed), 0);
  ASSERT_EQ(DescribePixelFormat(dc, chosenFormat, sizeof actual, &actual), count);
  EXPECT_EQ(GetPixelFormat(dc), chosenFormat);
  GLint red = 0, alpha = 0;
  // These sizes come from the live context, an independent check on the description.
  glGetIntegerv(GL_RED_BITS, &red);
  glGetIntegerv(GL_ALPHA_BITS, &alpha);
  EXPECT_EQ(actual.cRedBits, red);
  EXPECT_EQ(actual.cAlphaBits, alpha);
  EXPECT_EQ(actual.cColorBits, 32) << "a 32-bit request gets alpha bits";
  GLboolean doubleBuffered = GL_FALSE;
  glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
  EXPECT_EQ((actual.dwFlags & PFD_DOUBLEBUFFER) != 0, doubleBuffered == GL_TRUE)
      << "double buffering as the driver reports it, not as requested";
  // Picks a valid format other than the one in force: 2 when 1 was chosen, otherwise 1.
  EXPECT_FALSE(SetPixelFormat(dc, chosenFormat == 1 ? 2 : 1, &actual)) << "a format is set once";
  DestroyWindow(w);
}

TEST_F(Offscreen, TheSwapIntervalsEntryPointsExistExactlyWhereItCanBeSet) {
  // Checked before Open, while nothing is current; this relies on earlier tests having destroyed
  // their windows.
  EXPECT_FALSE(CanSetSwapInterval()) << "no current context";
  EXPECT_EQ(wglGetProcAddress("wglSwapIntervalEXT"), nullptr);
  HWND w = Open(64, 64);
  ASSERT_NE(w, nullptr);
  const bool settable = CanSetSwapInterval();
  auto set = reinterpret_cast<PFNWGLSWAPINTERVALEXTPROC>(wglGetProcAddress("wglSwapIntervalEXT"));
  auto get = reinterpret_cast<PFNWGLGETSWAPINTERVALEXTPROC>(wglGetProcAddress("wglGetSwapIntervalEXT"));
  // Either answer passes, but both entry points must agree with CanSetSwapInterval.
  EXPECT_EQ(settable, set != nullptr);
  EXPECT_EQ(settable, get != nullptr);
  if (set != nullptr) {
    EXPECT_TRUE(set(1));
    EXPECT_EQ(get(), 1);
    EXPECT_TRUE(set(0));
  }
  // Windows itself returns null here for OpenGL 1.1 functions; this layer is expected to find them
  // as well.
  EXPECT_NE(wglGetProcAddress("glGetString"), nullptr);
  DestroyWindow(w);
}

TEST_F(Offscreen, AnotherContextIsNotCurrentUntilMadeSo) {
  HWND w = Open(64, 64);
  ASSERT_NE(w, nullptr);
  HDC dc = GetDC(w);
  HGLRC first = wglGetCurrentContext();
  HGLRC second = wglCreateContext(dc);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(wglGetCurrentContext(), first);
  EXPECT_TRUE(wglMakeCurrent(dc, second));
  EXPECT_NE(glGetString(GL_VENDOR), nullptr);
  // The first context is made current again before the second is deleted, so the deletion does not
  // touch the one in use.
  EXPECT_TRUE(wglMakeCurrent(dc, first));
  EXPECT_TRUE(wglDeleteContext(second));
  // The handle is already gone, and a second deletion must be refused.
  EXPECT_FALSE(wglDeleteContext(second));
  DestroyWindow(w);
}

// A second window for a context made current on another thread: a window's surface is
// current on one thread at a time.
HWND PlainGLWindow(int width, int height) {
  // A static local, so the class is registered on the first call and later calls reuse the result.
  static const bool registered = RegisterOwnDcClass("OffscreenPlainTest", DefWindowProc);
  if (!registered) return nullptr;
  // WS_POPUP has no frame, so width and height are the client size without adjustment. The class
  // uses DefWindowProc, so no context is made here and the caller creates its own.
  HWND w = CreateWindowEx(0, "OffscreenPlainTest", "plain", WS_POPUP, 0, 0, width, height, nullptr,
                          nullptr, GetModuleHandle(nullptr), nullptr);
  if (w == nullptr) return nullptr;
  HDC dc = GetDC(w);
  const PIXELFORMATDESCRIPTOR request = Request32(0);
  const int format = ChoosePixelFormat(dc, &request);
  return format != 0 && SetPixelFormat(dc, format, &request) ? w : nullptr;
}

// What a context on another thread sees of a texture: its texels through a framebuffer of
// its own, or nothing when the texture is not one of its objects.
std::vector<unsigned char> ReadTextureOnAThread(HDC dc, HGLRC hglrc, GLuint texture, HGLRC* seenCurrent) {
  // Stays empty when the texture is unknown to the context, but also when the context cannot be
  // made current or an entry point is missing.
  std::vector<unsigned char> texels;
  std::thread reader([&] {
    if (!wglMakeCurrent(dc, hglrc)) return;
    *seenCurrent = wglGetCurrentContext();
    // Looked up only once the context is current, since the addresses may depend on it.
    auto gen = reinterpret_cast<PFNGLGENFRAMEBUFFERSPROC>(wglGetProcAddress("glGenFramebuffers"));
    auto bind = reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(wglGetProcAddress("glBindFramebuffer"));
    auto attach = reinterpret_cast<PFNGLFRAMEBUFFERTEXTURE2DPROC>(wglGetProcAddress("glFramebufferTexture2D"));
    if (glIsTexture(texture) && gen && bind && attach) {
      // Framebuffer objects are not shared between contexts, even sharing ones, so the thread
      // makes its own and attaches the shared texture to it.
      GLuint framebuffer = 0;
      gen(1, &framebuffer);
      bind(GL_FRAMEBUFFER, framebuffer);
      attach(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
      texels.assign(2 * 2 * 4, 0);
      // Each row is 2 * 4 = 8 bytes with no padding, so the 16 bytes hold the whole texture.
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glReadPixels(0, 0, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    }
    // Released before the thread ends, so that the next reader thread can use the same device
    // context and the caller can delete the context.
    wglMakeCurrent(nullptr, nullptr);
  });
  // The thread writes to texels and seenCurrent by reference, so it must finish before they are
  // read.
  reader.join();
  return texels;
}

TEST_F(Offscreen, ASharingContextSeesTheFirstsTexturesOnItsOwnThread) {
  HWND w = Open(64, 64);
  ASSERT_NE(w, nullptr);
  HGLRC first = wglGetCurrentContext();
  ASSERT_NE(first, nullptr);
  HWND other = PlainGLWindow(16, 16);
  ASSERT_NE(other, nullptr);
  HDC otherDc = GetDC(other);
  // Both belong to the other window, as the first context stays current on its own window
  // throughout.
  HGLRC sharing = wglCreateContext(otherDc), alone = wglCreateContext(otherDc);
  ASSERT_NE(sharing, nullptr);
  ASSERT_NE(alone, nullptr);
  EXPECT_FALSE(wglShareLists(first, first));
  EXPECT_FALSE(wglShareLists(first, nullptr));
  // Done while the second context has no objects of its own, as wglShareLists requires.
  ASSERT_TRUE(wglShareLists(first, sharing));
  EXPECT_EQ(wglGetCurrentContext(), first) << "sharing leaves the current context as it was";

  // Four different texels, so a swapped row, column or channel would show.
  const unsigned char texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 10, 20, 30, 40};
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
  // Completes the upload before a context on another thread reads the texture.
  glFinish();

  HGLRC seen = nullptr;
  EXPECT_EQ(ReadTextureOnAThread(otherDc, sharing, texture, &seen),
            std::vector<unsigned char>(texels, texels + 16));
  EXPECT_EQ(seen, sharing);
  EXPECT_EQ(wglGetCurrentContext(), first) << "the other thread's current context is its own";
  EXPECT_EQ(ReadTextureOnAThread(otherDc, alone, texture, &seen), std::vector<unsigned char>())
      << "a context that shares nothing has no such texture";
  EXPECT_TRUE(wglDeleteContext(sharing));
  EXPECT_TRUE(wglDeleteContext(alone));
  DestroyWindow(other);
  DestroyWindow(w);
}

TEST_F(Offscreen, DisplayModesComeFromTheDisplay) {
  DEVMODE current{};
  ASSERT_TRUE(EnumDisplaySettings(nullptr, ENUM_CURRENT_SETTINGS, &current));
  HDC screen = GetDC(nullptr);
  EXPECT_EQ(static_cast<DWORD>(GetDeviceCaps(screen, HORZRES)), current.dmPelsWidth);
  EXPECT_EQ(static_cast<DWORD>(GetDeviceCaps(screen, VERTRES)), current.dmPelsHeight);
  EXPECT_GT(GetDeviceCaps(screen, BITSPIXEL), 0);
  DEVMODE first{};
  EXPECT_TRUE(EnumDisplaySettings(nullptr, 0, &first));
  // Mode numbers run from 0 without gaps, so n ends as the number of modes.
  DWORD n = 0;
  DEVMODE mode{};
  while (EnumDisplaySettings(nullptr, n, &mode)) ++n;
  EXPECT_GE(n, 1u);
  EXPECT_LT(n, 1000u);

  DEVMODE want{};
  want.dmSize = sizeof want;
  want.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;
  want.dmPelsWidth = 640;
  want.dmPelsHeight = 480;
  want.dmBitsPerPel = 16;
  EXPECT_EQ(ChangeDisplaySettings(&want, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL)
      << "the closest offered mode is taken";
  // 0x100 is none of the CDS_ flags the display header defines.
  EXPECT_EQ(ChangeDisplaySettings(&want, 0x100), DISP_CHANGE_BADFLAGS);
  // Gives the desktop its own mode back, so the change does not carry over into later tests.
  EXPECT_EQ(ChangeDisplaySettings(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
}

TEST_F(Offscreen, TheCounterRunsAt10MHzAndNeverBackwards) {
  LARGE_INTEGER frequency{}, a{}, b{};
  ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
  EXPECT_EQ(frequency.QuadPart, 10000000);
  ASSERT_TRUE(QueryPerformanceCounter(&a));
  Sleep(0);
  Sleep(2);
  ASSERT_TRUE(QueryPerformanceCounter(&b));
  EXPECT_GE(b.QuadPart - a.QuadPart, 20000) << "Sleep(2) lasts at least 2 ms = 20000 ticks";
}

TEST_F(Offscreen, AMessageBoxThatCannotBeShownGoesToStandardError) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBox(nullptr, "GL_EXT_packed_pixels not supported", "Zoomscape Error", MB_OK), IDOK);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Zoomscape Error: GL_EXT_packed_pixels not supported"), std::string::npos) << err;
}

TEST_F(Offscreen, TheConsoleIsStandardOutput) {
  EXPECT_TRUE(AllocConsole());
  testing::internal::CaptureStdout();
  DWORD written = 0;
  // The count decides, not the terminator: "windowed 640x480 " is 17 characters and the newline is
  // the 18th, so "rest" is not written.
  EXPECT_TRUE(WriteConsole(GetStdHandle(STD_OUTPUT_HANDLE), "windowed 640x480 \nrest", 18, &written, nullptr));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "windowed 640x480 \n");
  EXPECT_EQ(written, 18u);
  EXPECT_EQ(GetStdHandle(12345), INVALID_HANDLE_VALUE);
  EXPECT_TRUE(FreeConsole());
  EXPECT_FALSE(WriteConsole(GetStdHandle(STD_OUTPUT_HANDLE), "x", 1, &written, nullptr))
      << "a freed console writes nowhere";
}

TEST_F(Offscreen, SystemInformationDescribesTheRealMachine) {
  SYSTEM_INFO info{};
  GetSystemInfo(&info);
  EXPECT_EQ(info.dwNumberOfProcessors, static_cast<DWORD>(sysconf(_SC_NPROCESSORS_ONLN)));
  utsname uts{};
  ASSERT_EQ(uname(&uts), 0);
  if (std::strcmp(uts.machine, "x86_64") == 0) {
    EXPECT_EQ(info.wProcessorArchitecture, PROCESSOR_ARCHITECTURE_AMD64);
    EXPECT_GE(info.wProcessorLevel, 6) << "the x86 family number";
  }
  OSVERSIONINFO version{};
  version.dwOSVersionInfoSize = sizeof version;
  ASSERT_TRUE(GetVersionEx(&version));
  EXPECT_EQ(version.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_POSIX));
  // Rebuilds the numeric start of the kernel release and compares only that much: for
  // "6.8.0-45-generic" it is "6.8.0", and the suffix is ignored.
  const std::string release = std::to_string(version.dwMajorVersion) + "." + std::to_string(version.dwMinorVersion) +
                              "." + std::to_string(version.dwBuildNumber);
  EXPECT_EQ(std::string(uts.release).compare(0, release.size(), release), 0) << uts.release;
  // The field holds at most 127 characters and a terminator, so a longer kernel version is
  // expected cut to that length.
  EXPECT_STREQ(version.szCSDVersion, std::string(uts.version).substr(0, 127).c_str());
  EXPECT_STREQ(GetOperatingSystemName(), uts.sysname);
}

}  // namespace
