// TexPlane on a real OpenGL context: texture contents, uploads into the back set, what is
// drawn before and after a swap of the sets, refusals and teardown.
// The query entry points of later OpenGL versions, which count what is drawn.
#define GL_GLEXT_PROTOTYPES 1
#include "zoom/tex_plane.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "diag/debug_console.h"
#include "image/image0.h"
#include "platform/fake/fake_control.h"
#include "platform/testgl/offscreen_gl.h"
#include "zoom/tests/console_capture.h"

namespace {

constexpr int kWidth = 768;
constexpr int kHeight = 512;

uint16_t* Pixels(Image0& image) { return static_cast<uint16_t*>(static_cast<void*>(image.pixels)); }

// Every word differs from its neighbours and from the same spot in a picture of another seed.
void Paint(Image0& image, uint32_t seed) {
  uint16_t* p = Pixels(image);
  const uint32_t stride = image.pitch / 2;
  for (uint32_t y = 0; y < image.height; ++y) {
    for (uint32_t x = 0; x < image.width; ++x) {
      uint32_t v = (x * 2654435761u) ^ (y * 40503u) ^ (seed * 2246822519u);
      p[y * stride + x] = static_cast<uint16_t>(v ^ (v >> 16));
    }
  }
}

std::vector<uint16_t> Tile(Image0& image, int column, int row) {
  std::vector<uint16_t> tile(256 * 256);
  const uint16_t* p = Pixels(image);
  const uint32_t stride = image.pitch / 2;
  for (int y = 0; y < 256; ++y) {
    std::memcpy(&tile[y * 256], p + (row * 256 + y) * stride + column * 256, 256 * 2);
  }
  return tile;
}

std::vector<uint16_t> ReadTexture(GLuint name) {
  std::vector<uint16_t> texels(256 * 256);
  glBindTexture(GL_TEXTURE_2D, name);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1_EXT, texels.data());
  return texels;
}

std::vector<uint16_t> ReadScreen() {
  std::vector<uint16_t> pixels(kWidth * kHeight);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1_EXT, pixels.data());
  return pixels;
}

std::vector<uint16_t> Whole(Image0& image) {
  std::vector<uint16_t> all(kWidth * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    std::memcpy(&all[y * kWidth], Pixels(image) + y * (image.pitch / 2), kWidth * 2);
  }
  return all;
}

class TexPlaneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    debugConsole = std::make_unique<DebugConsole>();
    console.Clear();
    ASSERT_TRUE(gl.ok()) << "no off-screen OpenGL context";
    ASSERT_TRUE(image.Create(kWidth, kHeight, 16));
    Paint(image, 1);
    glViewport(0, 0, kWidth, kHeight);
    glEnable(GL_TEXTURE_2D);
  }

  void DrawAndFinish(TexPlane& plane) {
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    plane.Draw();
    glFinish();
  }

  OffscreenGL gl{kWidth, kHeight};
  Image0 image;
  std::unique_ptr<DebugConsole> debugConsole;
  ConsoleCapture console;
};

TEST_F(TexPlaneTest, CreateHoldsEveryTileInBothSetsBitForBit) {
  TexPlane plane;
  plane.console = debugConsole.get();
  ASSERT_TRUE(plane.Create(3, 2, 256, 256, &image));
  EXPECT_EQ(console.Text(), "");
  ASSERT_NE(plane.names, nullptr);
  EXPECT_EQ(plane.front, plane.names.get());
  EXPECT_EQ(plane.back, plane.names.get() + 6);
  for (int set = 0; set < 2; ++set) {
    for (int r = 0; r < 2; ++r) {
      for (int c = 0; c < 3; ++c) {
        const GLuint name = plane.names[set * 6 + r * 3 + c];
        ASSERT_TRUE(glIsTexture(name));
        EXPECT_EQ(ReadTexture(name), Tile(image, c, r)) << "set " << set << " tile " << c << "," << r;
        GLint format = 0, width = 0, height = 0, wrapS = 0, wrapT = 0, mag = 0, min = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
        EXPECT_EQ(format, GL_RGB5_A1);
        EXPECT_EQ(width, 256);
        EXPECT_EQ(height, 256);
        // Tiles clamp to their own edge texels (a 4.5 driver offers that).
        EXPECT_EQ(wrapS, GL_CLAMP_TO_EDGE);
        EXPECT_EQ(wrapT, GL_CLAMP_TO_EDGE);
        EXPECT_EQ(mag, GL_NEAREST);
        EXPECT_EQ(min, GL_NEAREST);
      }
    }
  }
  GLint mode = 0;
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
  EXPECT_EQ(mode, GL_REPLACE);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The grid's corners, vertex (i, j) at index i * 4 + j, against values worked out by hand.
void ExpectGrid(const TexPlane& plane, const float (&xs)[4], const float (&ys)[3], const char* what) {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j) {
      const TexPlane::Vertex& v = plane.vertices[i * 4 + j];
      EXPECT_FLOAT_EQ(v.x, xs[j]) << what << ", vertex (" << i << ", " << j << ")";
      EXPECT_FLOAT_EQ(v.y, ys[i]) << what << ", vertex (" << i << ", " << j << ")";
      EXPECT_EQ(v.z, 0.0f) << what;
    }
  }
}

// The frame as the screen shows it, eight bits a channel, so that a filter's blend of two
// texels that a 5551 read would round away still counts.
std::vector<uint8_t> ReadScreenBytes() {
  std::vector<uint8_t> pixels(kWidth * kHeight * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

// A plane that lets the driver keep its texels as they come holds the same texels as one of
// the plane's own format, and draws exactly the same pixels from them: at rest, grown past
// the viewport, moved by a fraction of a pixel, shrunk, under either filter.
TEST_F(TexPlaneTest, EitherStorageHoldsAndDrawsTheSamePixels) {
  const struct {
    float left, bottom, right, top;
  } places[] = {{-1.0f, -1.0f, 1.0f, 1.0f},
                {-1.2375f, -1.1f, 1.2375f, 1.1f},
                {-1.731f, -2.043f, 2.417f, 1.689f},
                {-0.3f, -0.55f, 0.41f, 0.2f}};
  std::vector<uint8_t> drawn[2];
  const GLint storages[] = {GL_RGB5_A1, GL_RGBA};
  for (int s = 0; s < 2; ++s) {
    SCOPED_TRACE(s == 0 ? "GL_RGB5_A1" : "GL_RGBA");
    TexPlane plane;
    plane.console = debugConsole.get();
    plane.storage = storages[s];
    ASSERT_TRUE(plane.Create(3, 2, 256, 256, &image));
    glBindTexture(GL_TEXTURE_2D, plane.front[4]);
    GLint format = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    EXPECT_EQ(format, storages[s]);
    for (int t = 0; t < 6; ++t) EXPECT_EQ(ReadTexture(plane.back[t]), Tile(image, t % 3, t / 3));
    for (GLint filter : {GL_NEAREST, GL_LINEAR}) {
      for (int i = 0; i < 2 * plane.Tiles(); ++i) {
        glBindTexture(GL_TEXTURE_2D, plane.names[i]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
      }
      for (const auto& at : places) {
        plane.SetGeometry(at.left, at.bottom, at.right, at.top);
        DrawAndFinish(plane);
        const std::vector<uint8_t> frame = ReadScreenBytes();
        drawn[s].insert(drawn[s].end(), frame.begin(), frame.end());
      }
    }
  }
  ASSERT_EQ(drawn[0].size(), drawn[1].size());
  size_t differing = 0;
  for (size_t i = 0; i < drawn[0].size(); ++i) differing += drawn[0][i] != drawn[1][i];
  EXPECT_EQ(differing, 0u) << "bytes drawn differently";
}

TEST_F(TexPlaneTest, GridFillsTheViewportAtFirstAndThenTheGivenRectangle) {
  TexPlane plane;
  plane.console = debugConsole.get();
  ASSERT_TRUE(plane.Create(3, 2, 256, 256, &image));
  ExpectGrid(plane, {-1.0f, -1.0f / 3.0f, 1.0f / 3.0f, 1.0f}, {-1.0f, 0.0f, 1.0f}, "new plane");
  plane.SetGeometry(0.5f, -0.25f, 2.0f, 3.0f);
  ExpectGrid(plane, {0.5f, 1.0f, 1.5f, 2.0f}, {-0.25f, 1.375f, 3.0f}, "0.5, -0.25 to 2, 3");
  plane.SetGeometry(-1.2375f, -1.1f, 1.2375f, 1.1f);  // a 768 x 512 picture's starting plane
  ExpectGrid(plane, {-1.2375f, -0.4125f, 0.4125f, 1.2375f}, {-1.1f, 0.0f, 1.1f}, "starting plane");
  plane.SetGeometry(-1, -1, 1, 1);
  ExpectGrid(plane, {-1.0f, -1.0f / 3.0f, 1.0f / 3.0f, 1.0f}, {-1.0f, 0.0f, 1.0f}, "the viewport again");
}

TEST_F(TexPlaneTest, UploadTileChangesOnlyThatBackTexture) {
  TexPlane plane;
  plane.console = debugConsole.get();
  ASSERT_TRUE(plane.Create(3, 2, 256, 256, &image));
  Image0 next;
  ASSERT_TRUE(next.Create(kWidth, kHeight, 16));
  Paint(next, 2);
  EXPECT_TRUE(plane.UploadTile(2, 1, &next));
  for (int t = 0; t < 12; ++t) {
    const int tile = t % 6;
    Image0& expected = t == 6 + 5 ? next : image;
    EXPECT_EQ(ReadTexture(plane.names[t]), Tile(expected, tile % 3, tile / 3)) << "texture " << t;
  }
  EXPECT_FALSE(plane.UploadTile(3, 0, &next)) << "a tile outside the grid";
  EXPECT_FALSE(plane.UploadTile(0, -1, &next));
}

TEST_F(TexPlaneTest, DrawShowsTheUploadedPictureOnlyAfterTheSetsSwap) {
  TexPlane plane;
  plane.console = debugConsole.get();
  ASSERT_TRUE(plane.Create(3, 2, 256, 256, &image));
  DrawAndFinish(plane);
  // Memory row 0 is the bottom row, as glReadPixels reads it.
  ASSERT_EQ(ReadScreen(), Whole(image));

  Image0 next;
  ASSERT_TRUE(next.Create(kWidth, kHeight, 16));
  Paint(next, 3);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c) plane.UploadTile(c, r, &next);
  DrawAndFinish(plane);
  EXPECT_EQ(ReadScreen(), Whole(image)) << "uploads went to the drawn set";

  plane.SwapSets();
  DrawAndFinish(plane);
  EXPECT_EQ(ReadScreen(), Whole(next));
}

TEST_F(TexPlaneTest, RefusalsPrintTheirLineAndLeaveTheExistingPlane) {
  TexPlane plane;
  plane.console = debugConsole.get();
  ASSERT_TRUE(plane.Create(3, 2, 256, 256, &image));
  const std::vector<GLuint> names(plane.names.get(), plane.names.get() + 12);
  Image0 deep;
  ASSERT_TRUE(deep.Create(kWidth, kHeight, 32));
  Image0 empty;  // never made: no pixels, size 0
  Image0 destroyed;
  ASSERT_TRUE(destroyed.Create(kWidth, kHeight, 16));
  destroyed.Destroy();  // keeps its format, loses size and pixels
  Image0 hollow;  // claims the size, but holds no pixels
  hollow.width = kWidth;
  hollow.height = kHeight;
  hollow.pitch = kWidth * 2;
  hollow.format.bpp = 16;

  struct Case {
    const char* what;
    int columns;
    const Image0* picture;
    const char* line;
  } cases[] = {
      {"four columns", 4, &image, "TexPlane::Create() error : unsupported image size \n"},
      {"32 bits per pixel", 3, &deep, "TexPlane::Create() error : unsupported image bpp \n"},
      {"no picture", 3, nullptr, ""},
      {"a picture never made", 3, &empty, "TexPlane::Create() error : unsupported image size \n"},
      {"a destroyed picture", 3, &destroyed, "TexPlane::Create() error : unsupported image size \n"},
      {"the size without pixels", 3, &hollow, "TexPlane::Create() error : unsupported image size \n"},
  };
  for (const Case& c : cases) {
    console.Clear();
    EXPECT_FALSE(plane.Create(c.columns, 2, 256, 256, c.picture)) << c.what;
    EXPECT_EQ(console.Text(), c.line) << c.what;
    EXPECT_EQ(plane.columns, 3) << c.what;
    EXPECT_EQ(plane.rows, 2) << c.what;
    ASSERT_NE(plane.names, nullptr) << c.what;
    for (int t = 0; t < 12; ++t) {
      EXPECT_EQ(plane.names[t], names[t]);
      EXPECT_TRUE(glIsTexture(names[t]));
    }
    EXPECT_EQ(ReadTexture(plane.front[4]), Tile(image, 1, 1)) << c.what;
  }
}

TEST_F(TexPlaneTest, DestroyDeletesBothSetsAndTwiceIsHarmless) {
  TexPlane plane;
  plane.console = debugConsole.get();
  ASSERT_TRUE(plane.Create(3, 2, 256, 256, &image));
  const std::vector<GLuint> names(plane.names.get(), plane.names.get() + 12);
  plane.Destroy();
  for (GLuint name : names) EXPECT_FALSE(glIsTexture(name)) << name;
  EXPECT_EQ(plane.names, nullptr);
  EXPECT_EQ(plane.vertices, nullptr);
  EXPECT_EQ(plane.columns, 0);
  EXPECT_EQ(plane.rows, 0);
  EXPECT_EQ(plane.tileWidth, 0);
  EXPECT_EQ(plane.front, nullptr);
  plane.Destroy();
  plane.Draw();
  plane.SwapSets();
  EXPECT_FALSE(plane.UploadTile(0, 0, &image));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  // A rebuilt plane works as a new one.
  ASSERT_TRUE(plane.Create(3, 2, 256, 256, &image));
  EXPECT_EQ(ReadTexture(plane.back[5]), Tile(image, 2, 1));
}

// Two triangles go to the driver for every tile drawn; a query of the primitives generated
// counts them before any clipping.
GLuint TrianglesSent(TexPlane& plane) {
  GLuint query = 0, triangles = 0;
  glGenQueries(1, &query);
  glBeginQuery(GL_PRIMITIVES_GENERATED, query);
  plane.Draw();
  glEndQuery(GL_PRIMITIVES_GENERATED);
  glGetQueryObjectuiv(query, GL_QUERY_RESULT, &triangles);
  glDeleteQueries(1, &query);
  return triangles;
}

TEST_F(TexPlaneTest, DrawSendsOnlyTheTilesThatCanBeSeen) {
  TexPlane plane;
  ASSERT_TRUE(plane.Create(3, 2, 256, 256, &image));
  struct Case {
    float left, bottom, right, top;
    GLuint tiles;
  } cases[] = {
      {-1, -1, 1, 1, 6},
      {-1.5f, -1.2f, 1.5f, 1.2f, 6},  // every tile reaches into the viewport
      {-3, -1, 3, 1, 2},              // outer columns end at the edges: nothing of them shows
      {-4, -1, 2, 3, 2},              // the middle and right columns of the lower row
      {-1.01f, -1, 3.9f, 1, 4},       // the right column starts just right of the viewport
      {0.99f, 0.99f, 3, 3, 1},        // only the corner of the first tile
      {1, 1, 3, 3, 0},
  };
  for (const Case& c : cases) {
    plane.SetGeometry(c.left, c.bottom, c.right, c.top);
    EXPECT_EQ(TrianglesSent(plane), 2 * c.tiles)
        << c.left << "," << c.bottom << " .. " << c.right << "," << c.top;
  }
}

}  // namespace

// ---- seams under the linear filter -------------------------------------------------------

// A picture of one colour, drawn 1.25 times enlarged, must show that colour everywhere
// inside the plane: at the seams between tiles and along the plane's own edges too, where
// a filter that reaches past a tile's texels would blend in the border colour.
class TexPlaneSeams : public ::testing::Test {
 protected:
  static constexpr int kSurface = 800;
  static constexpr int kMargin = 80;  // pixels between the surface edge and the plane
  // RGBA 5551 with red 20, green 24, blue 28, opaque; as 8-bit channels 165, 198, 231.
  static constexpr uint16_t kColour = (20 << 11) | (24 << 6) | (28 << 1) | 1;
  static constexpr uint8_t kExpected[3] = {165, 198, 231};

  // Pixels inside the plane that are darker than the picture's colour in any channel (one
  // step of rounding allowed), and where the first of them lies.
  int DarkerPixelsInside(std::string* first) {
    std::vector<uint8_t> rgba(kSurface * kSurface * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kSurface, kSurface, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    int darker = 0;
    for (int y = kMargin; y < kSurface - kMargin; ++y) {
      for (int x = kMargin; x < kSurface - kMargin; ++x) {
        const uint8_t* p = &rgba[(y * kSurface + x) * 4];
        bool dark = false;
        for (int c = 0; c < 3; ++c) dark = dark || p[c] + 1 < kExpected[c];
        if (dark && darker++ == 0) {
          *first = "(" + std::to_string(x) + "," + std::to_string(y) + ") = " + std::to_string(p[0]) +
                   "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
        }
      }
    }
    return darker;
  }

  void DrawFiltered(TexPlane& plane, GLint filter) {
    for (int i = 0; i < 2 * plane.Tiles(); ++i) {
      glBindTexture(GL_TEXTURE_2D, plane.names[i]);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    }
    glViewport(0, 0, kSurface, kSurface);
    glEnable(GL_TEXTURE_2D);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    const float edge = 1.0f - 2.0f * kMargin / kSurface;
    plane.SetGeometry(-edge, -edge, edge, edge);
    plane.Draw();
    glFinish();
  }

  OffscreenGL gl{kSurface, kSurface};
};

TEST_F(TexPlaneSeams, OneColourStaysOneColourAtEveryTileEdgeUnderEitherFilter) {
  ASSERT_TRUE(gl.ok()) << gl.failure();
  Image0 image;
  ASSERT_TRUE(image.Create(512, 512, 16));  // 2 x 2 tiles: a vertical and a horizontal seam
  uint16_t* p = Pixels(image);
  for (uint32_t i = 0; i < image.width * image.height; ++i) p[i] = kColour;
  TexPlane plane;
  ASSERT_TRUE(plane.Create(2, 2, 256, 256, &image));
  GLint wrap = 0;
  glBindTexture(GL_TEXTURE_2D, plane.front[0]);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
  EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE) << "this driver is " << glGetString(GL_VERSION);
  for (GLint filter : {GL_LINEAR, GL_NEAREST}) {
    DrawFiltered(plane, filter);
    std::string first;
    EXPECT_EQ(DarkerPixelsInside(&first), 0) << (filter == GL_LINEAR ? "linear" : "nearest")
                                             << ": first darker pixel " << first;
  }
}

// An OpenGL 1.1 driver without the edge-clamp extension has only plain clamping; the
// textures then ask for that. Runs as a test of its own with Mesa told to be such a
// driver (see CMakeLists.txt); elsewhere there is no such driver to ask.
TEST(TexPlaneOnAnOldDriver, KeepsPlainClampingWhereEdgeClampingIsNotOffered) {
  OffscreenGL gl(64, 64);
  ASSERT_TRUE(gl.ok()) << gl.failure();
  const std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (version.rfind("1.1", 0) != 0) GTEST_SKIP() << "the driver is " << version << ", not 1.1";
  const std::string extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  ASSERT_EQ(extensions.find("_texture_edge_clamp"), std::string::npos) << extensions;
  Image0 image;
  ASSERT_TRUE(image.Create(256, 256, 16));
  TexPlane plane;
  ASSERT_TRUE(plane.Create(1, 1, 256, 256, &image));
  for (GLuint name : {plane.front[0], plane.back[0]}) {
    GLint wrapS = 0, wrapT = 0;
    glBindTexture(GL_TEXTURE_2D, name);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
    EXPECT_EQ(wrapS, GL_CLAMP);
    EXPECT_EQ(wrapT, GL_CLAMP);
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
