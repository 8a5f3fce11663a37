// The window's OpenGL side on the scripted platform: pixel formats, palette, context,
// creation failures, and the display-mode list.

#include <GL/gl.h>

#include <cstring>
#include <string>
#include <vector>

#include "glwindow/tests/fake_fixture.h"
#include "platform/testgl/offscreen_gl.h"

namespace glwindow_test {
namespace {

// Arguments after the colour depth run in bit-count and shift pairs for red, green, blue and
// alpha, then depth, so a swapped pair still compiles. The fields not listed here (accumulation,
// stencil, auxiliary buffers, reserved byte, masks) stay zero from the braces, and a test that
// needs them sets them on the result.
PIXELFORMATDESCRIPTOR Format(DWORD flags, BYTE type, BYTE color, BYTE r, BYTE rs, BYTE g, BYTE gs, BYTE b,
                             BYTE bs, BYTE a, BYTE as, BYTE depth) {
  PIXELFORMATDESCRIPTOR f{};
  f.nSize = sizeof f;
  f.nVersion = 1;
  f.dwFlags = flags;
  f.iPixelType = type;
  f.cColorBits = color;
  f.cRedBits = r;
  f.cRedShift = rs;
  f.cGreenBits = g;
  f.cGreenShift = gs;
  f.cBlueBits = b;
  f.cBlueShift = bs;
  f.cAlphaBits = a;
  f.cAlphaShift = as;
  f.cDepthBits = depth;
  return f;
}

// An 8-bit palettised format: 3 bits red, 3 green, 2 blue.
PIXELFORMATDESCRIPTOR Palettised332() {
  // The shifts place red in bits 0-2, green in bits 3-5 and blue in bits 6-7 of a palette index,
  // which is the layout the palette tests decode. PFD_NEED_PALETTE is what sets this format apart
  // from the plain RGBA ones, for which no palette is made.
  return Format(PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_NEED_PALETTE | PFD_DOUBLEBUFFER, PFD_TYPE_RGBA, 8, 3,
                0, 3, 3, 2, 6, 0, 0, 16);
}

using PixelFormatTextTest = ::testing::Test;

TEST_F(PixelFormatTextTest, Lines) {
  struct Case {
    PIXELFORMATDESCRIPTOR format;
    int number;
    const char* text;
  };
  // With all 32 flag bits set, the expected text holds each flag name the formatter can print, in
  // its printing order; bits it has no name for leave no trace in the line.
  PIXELFORMATDESCRIPTOR everything = Format(0xFFFFFFFFu, PFD_TYPE_RGBA, 32, 8, 16, 8, 8, 8, 0, 8, 24, 24);
  everything.cAccumBits = 64;
  everything.cAccumRedBits = 16;
  everything.cAccumGreenBits = 16;
  everything.cAccumBlueBits = 16;
  everything.cAccumAlphaBits = 16;
  everything.cStencilBits = 8;
  everything.cAuxBuffers = 4;
  // One byte carries two plane counts: the low four bits are the overlays and the high four the
  // underlays, so 0x21 prints as overlay 1, underlay 2, and 0xF0 in the next format as overlay 0,
  // underlay 15.
  everything.bReserved = 0x21;
  everything.dwVisibleMask = 7;
  PIXELFORMATDESCRIPTOR index = Format(0, PFD_TYPE_COLORINDEX, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  index.bReserved = 0xF0;
  const Case cases[] = {
      {Format(0, PFD_TYPE_RGBA, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), 1,
       "ID  1: flags:  \n"
       " RGBA   0, r0:g0:b0:a0, r<<00 g<<00 b<<00 a<<00, ACCUM  0, r0:g0:b0:a0 \n"
       " depth 0, stencil 0, auxbuffers 0, overlay 0, underlay 0, visiblemask 0 \n"},
      {everything, 123,
       "ID 123: flags: WINDOW BITMAP GDI OPENGL GEN_ACCEL GENERIC PALETTE SYSPALETTE DOUBLEBUFFER STEREO "
       "SWAPLAYER SWAPCOPY SWAPEXCHANGE  \n"
       " RGBA  32, r8:g8:b8:a8, r<<16 g<<08 b<<00 a<<24, ACCUM 64, r16:g16:b16:a16 \n"
       " depth 24, stencil 8, auxbuffers 4, overlay 1, underlay 2, visiblemask 7 \n"},
      {Format(PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER, PFD_TYPE_RGBA, 16, 5, 11, 6, 5, 5, 0, 0,
              0, 16),
       12,
       "ID 12: flags: WINDOW OPENGL DOUBLEBUFFER  \n"
       " RGBA  16, r5:g6:b5:a0, r<<11 g<<05 b<<00 a<<00, ACCUM  0, r0:g0:b0:a0 \n"
       " depth 16, stencil 0, auxbuffers 0, overlay 0, underlay 0, visiblemask 0 \n"},
      {index, 2,
       "ID  2: flags:  \n"
       " INDEX  8, r0:g0:b0:a0, r<<00 g<<00 b<<00 a<<00, ACCUM  0, r0:g0:b0:a0 \n"
       " depth 0, stencil 0, auxbuffers 0, overlay 0, underlay 15, visiblemask 0 \n"},
  };
  // The returned text is compared at once, before the next call reuses its buffer; collecting the
  // pointers first would leave them all showing the last text.
  for (const Case& c : cases) EXPECT_STREQ(GLwindow::PixelFormatText(&c.format, c.number), c.text);
  EXPECT_STREQ(GLwindow::PixelFormatText(nullptr, 3), "no pixel format");
}

using OpenGLSideTest = FakeWindowTest;

TEST_F(OpenGLSideTest, CreationLogsEveryFormatAndTheChosenOne) {
  const PIXELFORMATDESCRIPTOR one = Format(PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL, PFD_TYPE_RGBA, 32, 8, 16, 8, 8,
                                           8, 0, 0, 0, 0);
  const PIXELFORMATDESCRIPTOR two = Format(PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER,
                                           PFD_TYPE_RGBA, 32, 8, 16, 8, 8, 8, 0, 8, 24, 24);
  fake::SetPixelFormats({one, two});
  // Format numbers count from 1, as in the Windows API, so 2 picks the second element of the list
  // above.
  fake::SetChosenPixelFormat(2);
  AttachLog();
  InitWindow();
  ASSERT_TRUE(window->Windowed(640, 480));
  EXPECT_EQ(lastCreateResult, 1);
  // One buffer behind every text: copy each before the next call.
  const std::string oneText = GLwindow::PixelFormatText(&one, 1);
  const std::string twoText = GLwindow::PixelFormatText(&two, 2);
  // This is only the start of the log: each format once in the enumeration, then the chosen one
  // again. It stops after the GL_VENDOR label, which is padded to 15 columns like the other driver
  // labels, so the value itself is not compared here.
  const std::string expected = "GLwindow::Windowed 640 x 480 \n\n[Pixel Format Enumeration]\n" + oneText + twoText +
                               "\nCurrent pixel format: \n" + twoText + "\nGL_VENDOR:     ";
  EXPECT_EQ(log.Text().substr(0, expected.size()), expected);
  // Without a real context the driver strings are empty, never a crash.
  EXPECT_NE(log.Text().find("GL_RENDERER:    \nGL_VERSION:     \nGL_EXTENSIONS:  \n\n"), std::string::npos);
  // The whole descriptor is compared byte for byte: with a log attached, pfd ends up holding the
  // chosen format and not the last request.
  EXPECT_EQ(std::memcmp(&window->pfd, &two, sizeof two), 0);
  EXPECT_EQ(fake::GetWindowState(window->hWnd).pixelFormat, 2);
  EXPECT_EQ(fake::CurrentContext(), window->hRC);
  EXPECT_FALSE(window->destroying);
}

// The extension checks and the log line read the driver's own list: a swap interval the
// window system can set adds no name to it.
TEST_F(OpenGLSideTest, ExtensionLineIsTheDriversOwnList) {
  OffscreenGL gl{64, 48};
  // A hard stop is needed here: without a current context glGetString may return null, and
  // building the std::string from it further down would be undefined.
  ASSERT_TRUE(gl.ok()) << "no surfaceless OpenGL context";
  fake::SetSwapIntervalSettable(true);
  AttachLog();
  InitWindow();
  ASSERT_TRUE(window->Windowed(640, 480));
  const std::string list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  // This checks the ground for the test: the driver must list this name, or the positive check
  // below would fail for a reason unrelated to the window.
  ASSERT_NE(list.find("GL_EXT_packed_pixels"), std::string::npos);
  const std::string line = "GL_EXTENSIONS: " + list + " \n\n";
  EXPECT_NE(log.Text().find(line), std::string::npos) << "expected the line\n" << line << "\ngot the log\n"
                                                       << log.Text();
  EXPECT_TRUE(GLwindow::IsExtensionSupported("GL_EXT_packed_pixels"));
  EXPECT_FALSE(GLwindow::IsExtensionSupported("WGL_EXT_swap_control"));
}

TEST_F(OpenGLSideTest, WithoutALogTheFormatsAreStillWalkedAndPfdIsLeftAlone) {
  InitWindow();
  PIXELFORMATDESCRIPTOR marker{};
  // No format used here has 99 colour bits, so finding the value again after creation shows that
  // pfd was not written. It is filled in only when there is a log to describe the format to.
  marker.cColorBits = 99;
  window->pfd = marker;
  ASSERT_TRUE(window->Windowed(640, 480));
  EXPECT_EQ(window->pfd.cColorBits, 99);
  EXPECT_EQ(fake::GetWindowState(window->hWnd).pixelFormat, 1);
}

TEST_F(OpenGLSideTest, TheDefaultRequestAndTheStoredOne) {
  InitWindow();
  ASSERT_TRUE(window->Windowed(640, 480));
  PIXELFORMATDESCRIPTOR asked = fake::LastPixelFormatRequest();
  EXPECT_EQ(asked.nSize, 40);
  EXPECT_EQ(asked.nVersion, 1);
  // 37 is 32 + 4 + 1: OpenGL support, drawing to a window and double buffering. The stored request
  // below leaves out double buffering, which gives 36.
  EXPECT_EQ(asked.dwFlags, 37u);
  EXPECT_EQ(asked.cColorBits, 16);  // the depth of the mode in force
  EXPECT_EQ(asked.cDepthBits, 16);
  EXPECT_EQ(asked.iPixelType, PFD_TYPE_RGBA);

  PIXELFORMATDESCRIPTOR request{};
  request.nSize = sizeof request;
  request.nVersion = 1;
  request.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
  request.cColorBits = 32;
  // An unusual value in a field the other checks do not touch shows that the stored descriptor is
  // passed on as a whole, not just its common fields.
  request.dwDamageMask = 0x5A5A;
  window->SetPixelFormatRequest(&request);
  request.cColorBits = 8;  // the window keeps its own copy
  ASSERT_TRUE(window->FullScreen({640, 480, 16, 0}));
  asked = fake::LastPixelFormatRequest();
  EXPECT_EQ(asked.dwFlags, 36u);
  EXPECT_EQ(asked.cColorBits, 32);  // unchanged on a 16-bit display
  // The stored request replaces the default instead of being merged with it: its zero depth is not
  // raised to the default 16.
  EXPECT_EQ(asked.cDepthBits, 0);
  EXPECT_EQ(asked.dwDamageMask, 0x5A5Au);

  // Null drops the stored request, and the next window creation goes back to the default one with
  // its flags of 37.
  window->SetPixelFormatRequest(nullptr);
  EXPECT_FALSE(window->pfdRequest.has_value());
  ASSERT_TRUE(window->Windowed(640, 480));
  EXPECT_EQ(fake::LastPixelFormatRequest().dwFlags, 37u);
}

// Each case makes one step of the OpenGL setup fail, in the order the steps run, and checks the
// error text, what exists afterwards and that Destroy clears up a half-built window.
TEST_F(OpenGLSideTest, CreationFailurePaths) {
  struct Case {
    const char* name;
    void (*script)();
    const char* text;
    // Contexts that exist after the failure. Only the last case has one, because there the context
    // was created before making it current failed.
    int liveContexts;
  };
  const Case cases[] = {
      {"choose", [] { fake::SetChosenPixelFormat(0); },
       "GLwindow::OnCREATE() error GENERIC: GLwindow::Set_PixelFormat() error GENERIC: ChoosePixelFormat() failed",
       0},
      {"set", [] { fake::SetSetPixelFormatFails(true); },
       "GLwindow::OnCREATE() error GENERIC: GLwindow::Set_PixelFormat() error GENERIC: SetPixelFormat() failed", 0},
      {"context", [] { fake::SetCreateContextFails(true); }, "GLwindow::OnCREATE() error GENERIC: wglCreateContext() failure",
       0},
      {"current", [] { fake::SetMakeCurrentFails(true); }, "GLwindow::OnCREATE() error GENERIC: wglMakeCurrent() failure",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one fake platform and one error record, so both are reset first; otherwise
    // an earlier scripted failure or error text would carry over into the next case.
    fake::Reset();
    GLwindowErrors() = ErrorRecord();
    window = std::make_unique<GLwindow>();
    // The assignment above deleted the previous window, so target has to be pointed at the new one
    // before any message is forwarded.
    target = window.get();
    InitWindow();
    // The failure is scripted after Init and before Windowed, so that it strikes while the window
    // is being created.
    c.script();
    // The window is made all the same; the program's procedure shows the text and quits.
    EXPECT_TRUE(window->Windowed(640, 480));
    // Windowed returns true even though the OpenGL setup failed; the failure shows in the creation
    // result and in the error record.
    EXPECT_EQ(lastCreateResult, 0);
    EXPECT_EQ(RecordText(), c.text);
    EXPECT_NE(window->hWnd, nullptr);
    EXPECT_EQ(fake::LiveContexts(), c.liveContexts);
    // Clearing the call list here makes the counts below cover Destroy alone.
    fake::ClearCalls();
    window->Destroy();
    // Whatever was obtained goes with the window: always the device context.
    EXPECT_EQ(fake::CountCalls("ReleaseDC"), 1);
    EXPECT_EQ(fake::CountCalls("wglDeleteContext"), c.liveContexts);
    EXPECT_EQ(fake::LiveContexts(), 0);
    EXPECT_EQ(window->hDC, nullptr);
    EXPECT_EQ(window->hRC, nullptr);
  }
}

TEST_F(OpenGLSideTest, DestroyReleasesContextPaletteAndDeviceContextInOrder) {
  fake::SetPixelFormats({Palettised332()});
  InitWindow();
  ASSERT_TRUE(window->Windowed(640, 480));
  ASSERT_NE(window->hPalette, nullptr);
  fake::ClearCalls();
  window->Destroy();
  std::vector<std::string> released;
  // Other calls are filtered out so they cannot disturb the comparison. Each of the four must
  // still occur exactly once, as a repeat would lengthen the list.
  for (const std::string& name : fake::CallNames())
    if (name == "wglMakeCurrent" || name == "wglDeleteContext" || name == "DeleteObject" || name == "ReleaseDC")
      released.push_back(name);
  // The context is let go before it is deleted, and the device context goes last. The parentheses
  // round the vector keep the macro from splitting its arguments at the commas.
  EXPECT_EQ(released, (std::vector<std::string>{"wglMakeCurrent", "wglDeleteContext", "DeleteObject", "ReleaseDC"}));
  EXPECT_EQ(fake::LivePalettes(), 0);
  EXPECT_EQ(fake::LiveContexts(), 0);
  EXPECT_EQ(window->hWnd, nullptr);
  EXPECT_EQ(window->hPalette, nullptr);
}

TEST_F(OpenGLSideTest, PalettisedFormatGets332Levels) {
  fake::SetPixelFormats({Palettised332()});
  InitWindow();
  ASSERT_TRUE(window->Windowed(640, 480));
  ASSERT_NE(window->hPalette, nullptr);
  const std::vector<PALETTEENTRY> entries = fake::SelectedPalette(window->hDC);
  ASSERT_EQ(entries.size(), 256u);
  // Level n of a 3-bit channel is n * 255 / 7 with the fraction dropped, so level 2 gives 72 (from
  // 72.86); a 2-bit level is n * 255 / 3, in steps of 85.
  const int redGreen[8] = {0, 36, 72, 109, 145, 182, 218, 255};
  const int blue[4] = {0, 85, 170, 255};
  for (unsigned i = 0; i < 256; ++i) {
    // Index 74 is 01 001 010 in binary: red level 2 gives 72, green level 1 gives 36 and blue
    // level 1 gives 85.
    EXPECT_EQ(entries[i].peRed, redGreen[i & 7]) << i;
    EXPECT_EQ(entries[i].peGreen, redGreen[(i >> 3) & 7]) << i;
    EXPECT_EQ(entries[i].peBlue, blue[i >> 6]) << i;
    EXPECT_EQ(entries[i].peFlags, 0) << i;
  }
  EXPECT_EQ(fake::CountCalls("RealizePalette"), 1);
}

TEST_F(OpenGLSideTest, PaletteChannelWithoutBitsIsBlackInsteadOfDividingByZero) {
  // Four colour bits, all of them red, make a palette of 16 entries. Green and blue have no bits,
  // so their highest level is 0, the divisor the scaling must avoid.
  fake::SetPixelFormats({Format(PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_NEED_PALETTE, PFD_TYPE_RGBA, 4, 4, 0,
                                0, 0, 0, 0, 0, 0, 0)});
  InitWindow();
  ASSERT_TRUE(window->Windowed(640, 480));
  const std::vector<PALETTEENTRY> entries = fake::SelectedPalette(window->hDC);
  ASSERT_EQ(entries.size(), 16u);
  for (unsigned i = 0; i < 16; ++i) {
    // Red has levels 0 to 15, so entry 5 is 5 * 255 / 15 = 85.
    EXPECT_EQ(entries[i].peRed, i * 255 / 15);
    EXPECT_EQ(entries[i].peGreen, 0);
    EXPECT_EQ(entries[i].peBlue, 0);
  }
}

TEST_F(OpenGLSideTest, PaletteMessages) {
  fake::SetPixelFormats({Palettised332()});
  InitWindow();
  ASSERT_TRUE(window->Windowed(640, 480));
  fake::ClearCalls();
  EXPECT_EQ(window->OnQUERYNEWPALETTE(window->hWnd, 0, 0), 1);
  EXPECT_EQ(fake::CallNames(), (std::vector<std::string>{"UnrealizeObject", "SelectPalette", "RealizePalette"}));
  // Index 1 is the SelectPalette call in the list just compared.
  EXPECT_EQ(fake::Calls()[1].args, "fg");
  // Caused by this window itself: nothing.
  fake::ClearCalls();
  // The WPARAM of this message names the window that changed the palette. Answering its own change
  // would realise the palette again and could set off the same message without end.
  EXPECT_EQ(window->OnPALETTECHANGED(window->hWnd, reinterpret_cast<WPARAM>(window->hWnd), 0), 1);
  EXPECT_TRUE(fake::Calls().empty());
  // Caused by another window: re-realised and repainted without erasing.
  EXPECT_EQ(window->OnPALETTECHANGED(window->hWnd, 0x1234, 0), 1);
  // The call list was empty after the first message, so these four calls all come from the second
  // one, whose handle 0x1234 merely differs from this window's.
  EXPECT_EQ(fake::CallNames(),
            (std::vector<std::string>{"UnrealizeObject", "SelectPalette", "RealizePalette", "InvalidateRect"}));
  EXPECT_EQ(fake::Calls()[3].args, "erase=0");
}

TEST_F(OpenGLSideTest, NoPaletteForRGBAFormatsAndPaletteMessagesDoNothing) {
  InitWindow();
  ASSERT_TRUE(window->Windowed(640, 480));
  EXPECT_EQ(window->hPalette, nullptr);
  EXPECT_EQ(fake::CountCalls("CreatePalette"), 0);
  // Creation has made calls of its own, so the list is cleared to show that the two messages add
  // none when there is no palette.
  fake::ClearCalls();
  window->OnQUERYNEWPALETTE(window->hWnd, 0, 0);
  window->OnPALETTECHANGED(window->hWnd, 0x1234, 0);
  EXPECT_TRUE(fake::Calls().empty());
}

using ScreenModesTest = FakeWindowTest;

TEST_F(ScreenModesTest, SortedWithDuplicatesAndLogged) {
  // The list is out of order on purpose, with one mode given twice and rates of 0 and 1 Hz, which
  // Windows uses for the hardware's default rate. All nine are kept as they are.
  fake::SetDisplayModes({{800, 600, 16, 75},
                         {640, 480, 16, 60},
                         {640, 480, 8, 60},
                         {640, 480, 16, 60},
                         {640, 480, 16, 1},
                         {640, 480, 16, 0},
                         {1280, 1024, 32, 85},
                         {640, 480, 16, 72},
                         {800, 480, 32, 60}});
  AttachLog();
  EXPECT_EQ(window->EnumScreenModes(), 9);
  // Modes sort by width, then height, then colour depth, then rate: 800 x 480 at 32 bits comes
  // before 800 x 600 at 16 bits because height counts before depth.
  EXPECT_EQ(log.Text(),
            "[Screen Mode Enumeration]\n"
            "original  : 1024 x  768, 16 bit @  75 Hz \n"
            "available :  640 x  480,  8 bit @  60 Hz \n"
            "available :  640 x  480, 16 bit @   0 Hz \n"
            "available :  640 x  480, 16 bit @   1 Hz \n"
            "available :  640 x  480, 16 bit @  60 Hz \n"
            "available :  640 x  480, 16 bit @  60 Hz \n"
            "available :  640 x  480, 16 bit @  72 Hz \n"
            "available :  800 x  480, 32 bit @  60 Hz \n"
            "available :  800 x  600, 16 bit @  75 Hz \n"
            "available : 1280 x 1024, 32 bit @  85 Hz \n"
            "\n");
  // A wrong size must end the test here, since back() on an empty vector is undefined.
  ASSERT_EQ(window->screenModes.size(), 9u);
  const ScreenMode last{1280, 1024, 32, 85};
  EXPECT_EQ(window->screenModes.back(), last);
}

TEST_F(ScreenModesTest, NoModesGivesHeaderAndDesktopLineOnly) {
  // The "original" line is still printed with an empty list, so the desktop mode does not depend
  // on the modes enumerated.
  fake::SetDisplayModes({});
  AttachLog();
  EXPECT_EQ(window->EnumScreenModes(), 0);
  EXPECT_EQ(log.Text(), "[Screen Mode Enumeration]\noriginal  : 1024 x  768, 16 bit @  75 Hz \n\n");
}

TEST_F(ScreenModesTest, WithoutALogModesAreStillCollectedAndSorted) {
  // Three is the number of modes the fake platform offers when a test sets none.
  EXPECT_EQ(window->EnumScreenModes(), 3);
  const std::vector<ScreenMode> expected = {{640, 480, 16, 60}, {800, 600, 16, 60}, {1024, 768, 16, 75}};
  EXPECT_EQ(window->screenModes, expected);
  EXPECT_EQ(log.Text(), "");
}

}  // namespace
}  // namespace glwindow_test
