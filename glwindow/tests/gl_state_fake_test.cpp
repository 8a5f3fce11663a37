// The fixed OpenGL state and the extension checks: a real context (surfaceless EGL) with
// the scripted platform's swap interval, entry points and message box.

#include <GL/gl.h>

#include <gtest/gtest.h>

#include <string>

#include "glwindow/gl_state.h"
#include "glwindow/glwindow.h"
#include "platform/fake/fake_control.h"
#include "platform/testgl/offscreen_gl.h"

namespace {

// Checks the matching of names in an extension list, and what InitGLState leaves behind: entry
// points, console text, message box, quit call and fixed OpenGL state. The list matching is a
// plain table of cases. The InitGLState tests share a fixture that resets the scripted platform
// and installs a counting quit routine before each test. Two of them need a real context and are
// skipped where none can be made; the others run without one and so take the path of the missing
// extension.
TEST(ExtensionList, WholeTokensOnly) {
  struct Case {
    const char* list;
    const char* name;
    bool found;
  };
  // The name is found in the middle of a list, alone and at its end. It must not be found inside a
  // longer token, whether the extra characters come before or after, nor in another letter case. A
  // null list or a null name counts as not found.
  const Case cases[] = {
      {"GL_ARB_multitexture GL_EXT_packed_pixels GL_EXT_bgra ", "GL_EXT_packed_pixels", true},
      {"GL_EXT_packed_pixels", "GL_EXT_packed_pixels", true},
      {"GL_EXT_bgra GL_EXT_packed_pixels", "GL_EXT_packed_pixels", true},
      {"GL_EXT_packed_pixels_12", "GL_EXT_packed_pixels", false},
      {"XGL_EXT_packed_pixels", "GL_EXT_packed_pixels", false},
      {"GL_EXT_packed", "GL_EXT_packed_pixels", false},
      {"GL_EXT_packed_pixels", "GL_EXT_packed", false},
      {"gl_ext_packed_pixels", "GL_EXT_packed_pixels", false},
      {"A  B", "B", true},
      {"A  B", "", false},
      {"", "", false},
      {" ", "", false},
      {"", "A", false},
      {"WGL_EXT_swap_control", "WGL_EXT_swap_control", true},
      {nullptr, "A", false},
      {"A", nullptr, false},
  };
  // Streaming a null char pointer is not allowed, so the failure message puts "(none)" in its
  // place.
  for (const Case& c : cases)
    EXPECT_EQ(ExtensionListHas(c.list, c.name), c.found)
        << "list '" << (c.list ? c.list : "(none)") << "' name '" << (c.name ? c.name : "(none)") << "'";
}

// The counter lives outside the fixture because CountQuit is a plain function and has no object to
// count in; SetUp sets it back to zero.
int quitCalls = 0;
void CountQuit() { ++quitCalls; }

class InitGLStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    quitCalls = 0;
    quitAfterMissingExtension = &CountQuit;
  }
  // The quit routine is a global that outlives the fixture, so it is cleared to keep CountQuit out
  // of later tests.
  void TearDown() override { quitAfterMissingExtension = nullptr; }
};

TEST_F(InitGLStateTest, WithoutAContextEveryLookupFailsAndTheBoxIsShownBeforeQuitting) {
  // Any address other than null will do: the test only checks that InitGLState clears the pointer
  // when the extension is absent.
  wglSwapIntervalEXT = reinterpret_cast<PFNWGLSWAPINTERVALEXTPROC>(&CountQuit);  // a stale entry point
  // The hook samples the quit count while the box is up. A final 0 proves the box came before the
  // quit, and -1 would mean that the hook never ran.
  int quitsWhileBoxShown = -1;
  fake::SetMessageBoxHook([&](const fake::MessageBoxCall&) { quitsWhileBoxShown = quitCalls; });
  // An arbitrary handle, never used as a window, only compared with the owner recorded for the
  // box.
  HWND owner = reinterpret_cast<HWND>(0x42);
  EXPECT_TRUE(InitGLState(owner));
  EXPECT_EQ(fake::ConsoleOutput(), "WGL_EXT_swap_control not supported \n");
  EXPECT_EQ(wglSwapIntervalEXT, nullptr);
  EXPECT_EQ(wglGetSwapIntervalEXT, nullptr);
  ASSERT_EQ(fake::MessageBoxes().size(), 1u);
  EXPECT_EQ(fake::MessageBoxes()[0].text, "GL_EXT_packed_pixels not supported");
  EXPECT_EQ(fake::MessageBoxes()[0].caption, "Zoomscape Error");
  EXPECT_EQ(fake::MessageBoxes()[0].type, MB_OK);
  EXPECT_EQ(fake::MessageBoxes()[0].owner, owner);
  EXPECT_EQ(quitsWhileBoxShown, 0);
  EXPECT_EQ(quitCalls, 1);
}

TEST_F(InitGLStateTest, NoQuitRoutineSetRunsNothingAfterTheBox) {
  // Undoes what SetUp installed. The box must still appear and InitGLState must still answer true,
  // with nothing called afterwards.
  quitAfterMissingExtension = nullptr;
  EXPECT_TRUE(InitGLState());
  EXPECT_EQ(fake::MessageBoxes().size(), 1u);
  EXPECT_EQ(quitCalls, 0);
}

TEST_F(InitGLStateTest, SwapControlVariantsOnARealContext) {
  OffscreenGL gl{64, 48};
  if (!gl.ok()) GTEST_SKIP() << "no surfaceless EGL context here";
  struct Case {
    const char* name;
    bool settable;
    bool intervalFound;
    bool getIntervalFound;
    const char* console;
  };
  // The extension's presence decides first: in the "absent" row both entry points could be found,
  // yet both pointers must stay null. With the extension present, each pointer depends on its own
  // lookup.
  const Case cases[] = {
      {"absent", false, true, true, "WGL_EXT_swap_control not supported \n"},
      {"both found", true, true, true, ""},
      {"interval missing", true, false, true, "wglGetProcAddress() failure \n"},
      {"get interval missing", true, true, false, "wglGetProcAddress() failure \n"},
      {"absent, entry points or not", false, false, false, "WGL_EXT_swap_control not supported \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the console text and boxes of the previous row, so each row is judged on its own
    // output.
    fake::Reset();
    fake::SetSwapIntervalSettable(c.settable);
    fake::SetProcAddressFound("wglSwapIntervalEXT", c.intervalFound);
    fake::SetProcAddressFound("wglGetSwapIntervalEXT", c.getIntervalFound);
    EXPECT_TRUE(InitGLState());
    EXPECT_EQ(fake::ConsoleOutput(), c.console);
    const bool present = c.settable;
    // An entry point that was found is kept even when its partner is missing.
    EXPECT_EQ(wglSwapIntervalEXT != nullptr, present && c.intervalFound);
    EXPECT_EQ(wglGetSwapIntervalEXT != nullptr, present && c.getIntervalFound);
    // Mesa lists packed pixels: no box.
    EXPECT_TRUE(fake::MessageBoxes().empty());
    EXPECT_EQ(quitCalls, 0);
  }
  if (wglSwapIntervalEXT) {
    fake::Reset();
    fake::SetSwapIntervalSettable(true);
    InitGLState();
    ASSERT_NE(wglSwapIntervalEXT, nullptr);
    wglSwapIntervalEXT(1);
    EXPECT_EQ(fake::SwapInterval(), 1);
  }
}

TEST_F(InitGLStateTest, LeavesTheFixedState) {
  OffscreenGL gl{64, 48};
  if (!gl.ok()) GTEST_SKIP() << "no surfaceless EGL context here";
  const GLenum off[] = {GL_ALPHA_TEST, GL_AUTO_NORMAL, GL_BLEND, GL_COLOR_MATERIAL, GL_DEPTH_TEST, GL_DITHER,
                        GL_FOG, GL_LIGHTING, GL_LINE_SMOOTH, GL_LINE_STIPPLE, GL_LOGIC_OP, GL_NORMALIZE,
                        GL_POINT_SMOOTH, GL_POLYGON_SMOOTH, GL_POLYGON_STIPPLE, GL_SCISSOR_TEST, GL_STENCIL_TEST,
                        GL_TEXTURE_1D, GL_TEXTURE_2D};
  // Everything expected off is switched on first, and the culling, winding, pixel store and zoom
  // values are moved off their defaults. Otherwise an InitGLState that did nothing could pass on a
  // fresh context.
  for (GLenum cap : off) glEnable(cap);
  glDisable(GL_CULL_FACE);
  glFrontFace(GL_CW);
  glCullFace(GL_FRONT);
  glPixelStorei(GL_UNPACK_SWAP_BYTES, 1);
  glPixelStorei(GL_UNPACK_LSB_FIRST, 1);
  glPixelTransferi(GL_MAP_COLOR, 1);
  glPixelTransferi(GL_INDEX_SHIFT, 3);
  glPixelTransferi(GL_INDEX_OFFSET, 5);
  glPixelTransferf(GL_RED_SCALE, 2.0f);
  glPixelTransferf(GL_ALPHA_BIAS, 0.5f);
  glPixelTransferf(GL_DEPTH_SCALE, 3.0f);
  glPixelZoom(2.0f, 3.0f);
  ASSERT_TRUE(InitGLState());
  // A failure prints the capability in hexadecimal, the form in which GL headers define these
  // constants.
  for (GLenum cap : off) EXPECT_FALSE(glIsEnabled(cap)) << std::hex << cap;
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  GLint value = 0;
  glGetIntegerv(GL_FRONT_FACE, &value);
  EXPECT_EQ(value, GL_CCW);
  glGetIntegerv(GL_CULL_FACE_MODE, &value);
  EXPECT_EQ(value, GL_BACK);
  for (GLenum name : {GL_UNPACK_SWAP_BYTES, GL_UNPACK_LSB_FIRST, GL_MAP_COLOR, GL_MAP_STENCIL, GL_INDEX_SHIFT,
                      GL_INDEX_OFFSET}) {
    glGetIntegerv(name, &value);
    EXPECT_EQ(value, 0) << std::hex << name;
  }
  GLfloat f = 0;
  for (GLenum name : {GL_RED_SCALE, GL_GREEN_SCALE, GL_BLUE_SCALE, GL_ALPHA_SCALE, GL_DEPTH_SCALE, GL_ZOOM_X,
                      GL_ZOOM_Y}) {
    glGetFloatv(name, &f);
    // Exact comparison is sound here, as 1 and 0 have exact float values and no arithmetic is
    // involved.
    EXPECT_EQ(f, 1.0f) << std::hex << name;
  }
  for (GLenum name : {GL_RED_BIAS, GL_GREEN_BIAS, GL_BLUE_BIAS, GL_ALPHA_BIAS, GL_DEPTH_BIAS}) {
    glGetFloatv(name, &f);
    EXPECT_EQ(f, 0.0f) << std::hex << name;
  }
  // A query with a name the context rejects writes nothing and would leave the value of the
  // previous round to be compared. The error it records shows up here, as does one raised by the
  // setup calls or by InitGLState.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
