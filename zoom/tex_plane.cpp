#include "zoom/tex_plane.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "image/image0.h"
#include "diag/debug_console.h"

namespace {

// The display picture's RGBA 5551 words, read as they lie in memory.
constexpr GLenum kTexelFormat = GL_RGBA;
constexpr GLenum kTexelType = GL_UNSIGNED_SHORT_5_5_5_1_EXT;

// Whether a name stands as a whole word in the driver's extension list.
bool ExtensionListed(const char* name) {
  const char* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  if (list == nullptr) return false;
  const size_t length = std::strlen(name);
  for (const char* at = std::strstr(list, name); at != nullptr; at = std::strstr(at + 1, name)) {
    const bool starts = at == list || at[-1] == ' ';
    const bool ends = at[length] == '\0' || at[length] == ' ';
    if (starts && ends) return true;
  }
  return false;
}

// The tiles are drawn side by side, so at its edges each tile must sample only its own
// texels. Plain clamping lets the filter reach the border colour (black) there, which the
// linear filter blends into every tile edge and the plane's outline: a dark grid. Clamping
// to the edge texels came with OpenGL 1.2, and as an extension before; a driver that
// offers neither keeps plain clamping.
GLint TileWrap() {
  int major = 0, minor = 0;
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (version != nullptr && std::sscanf(version, "%d.%d", &major, &minor) == 2 &&
      (major > 1 || (major == 1 && minor >= 2))) {
    return GL_CLAMP_TO_EDGE;
  }
  if (ExtensionListed("GL_EXT_texture_edge_clamp") || ExtensionListed("GL_SGIS_texture_edge_clamp"))
    return GL_CLAMP_TO_EDGE;
  return GL_CLAMP;
}

bool HasPicture(const Image0* image) { return image != nullptr && image->pixels != nullptr; }

// A picture without pixels (never made, or destroyed) has no size of its own: it never fits.
bool SizeMatches(int columns, int rows, int tileWidth, int tileHeight, const Image0& image) {
  if (image.pixels == nullptr) return false;
  if (columns <= 0 || rows <= 0 || tileWidth <= 0 || tileHeight <= 0) return false;
  return image.width == static_cast<unsigned>(columns) * static_cast<unsigned>(tileWidth) &&
         image.height == static_cast<unsigned>(rows) * static_cast<unsigned>(tileHeight);
}

}  // namespace

void TexPlane::Say(const char* line) const {
  if (console != nullptr) console->Printf("%s", line);
}

bool TexPlane::Create(int columns_, int rows_, int tileWidth_, int tileHeight_,
                      const Image0* image) {
  if (image == nullptr) return false;  // no picture, no message
  if (!SizeMatches(columns_, rows_, tileWidth_, tileHeight_, *image)) {
    Say("TexPlane::Create() error : unsupported image size \n");
    return false;
  }
  if (image->format.bpp != 16) {
    Say("TexPlane::Create() error : unsupported image bpp \n");
    return false;
  }
  Destroy();
  columns = columns_;
  rows = rows_;
  tileWidth = tileWidth_;
  tileHeight = tileHeight_;
  if (!NewTextures(image)) {
    Say("TexPlane::Create() NewTextures() failure \n");
    return false;
  }
  if (!NewGeometry()) {
    Say("TexPlane::Create() NewGeometry() failure \n");
    return false;
  }
  return true;
}

// Tiles are read straight out of the picture: the row length spans a whole picture row and
// the skips move to the tile's corner, so no tile is ever copied out first. The row length
// comes from the pitch, which for the gap-free 16-bit pictures used here is the width.
void TexPlane::PointUnpackAt(int column, int row, const Image0* image) const {
  glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(image->pitch / 2));
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, column * tileWidth);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, row * tileHeight);
}

bool TexPlane::NewTextures(const Image0* image) {
  glGetError();
  const int tiles = Tiles();
  names.reset(new (std::nothrow) GLuint[2 * tiles]);
  if (!names) return false;
  glGenTextures(2 * tiles, names.get());
  const GLint wrap = TileWrap();
  for (int set = 0; set < 2; ++set) {
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c) {
        glBindTexture(GL_TEXTURE_2D, names[set * tiles + r * columns + c]);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        PointUnpackAt(c, r, image);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, storage, tileWidth, tileHeight, 0, kTexelFormat,
                     kTexelType, image->pixels);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
      }
    }
  }
  front = names.get();
  back = names.get() + tiles;
  return glGetError() == GL_NO_ERROR;
}

bool TexPlane::NewGeometry() {
  vertices.reset(new (std::nothrow) Vertex[(columns + 1) * (rows + 1)]);
  if (!vertices) return false;
  SetGeometry(-1.0f, -1.0f, 1.0f, 1.0f);
  return true;
}

void TexPlane::Destroy() {
  if (names) glDeleteTextures(2 * Tiles(), names.get());
  names.reset();
  vertices.reset();
  front = back = nullptr;
  columns = rows = tileWidth = tileHeight = 0;
}

bool TexPlane::UploadTile(int column, int row, const Image0* image) {
  // A cleared plane or a tile outside the grid would index past the names.
  if (!names || !HasPicture(image) || column < 0 || column >= columns || row < 0 ||
      row >= rows) {
    return false;
  }
  glBindTexture(GL_TEXTURE_2D, back[row * columns + column]);
  PointUnpackAt(column, row, image);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, tileWidth, tileHeight, kTexelFormat, kTexelType,
                  image->pixels);
  return true;
}

void TexPlane::SwapSets() { std::swap(front, back); }

void TexPlane::SetGeometry(float left, float bottom, float right, float top) {
  if (!vertices) return;
  const float dx = (right - left) / columns;
  const float dy = (top - bottom) / rows;
  for (int i = 0; i <= rows; ++i) {
    for (int j = 0; j <= columns; ++j) {
      vertices[i * (columns + 1) + j] = {left + j * dx, bottom + i * dy, 0.0f};
    }
  }
}

// The owner draws in normalised device coordinates with identity matrices, so the viewport
// is -1..1 both ways. A tile wholly outside it would only be clipped away by the driver after
// being bound and sent; such tiles are skipped.
bool TexPlane::Visible(const Vertex& corner, const Vertex& opposite) {
  const float left = std::min(corner.x, opposite.x), right = std::max(corner.x, opposite.x);
  const float bottom = std::min(corner.y, opposite.y), top = std::max(corner.y, opposite.y);
  return right > -1.0f && left < 1.0f && top > -1.0f && bottom < 1.0f;
}

void TexPlane::Draw() const {
  const int stride = columns + 1;
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < columns; ++j) {
      const Vertex* below = &vertices[i * stride + j];
      const Vertex* above = below + stride;
      if (!Visible(below[0], above[1])) continue;
      glBindTexture(GL_TEXTURE_2D, front[i * columns + j]);
      glBegin(GL_TRIANGLE_STRIP);
      glTexCoord2f(0.0f, 0.0f);
      glVertex3fv(&below[0].x);
      glTexCoord2f(1.0f, 0.0f);
      glVertex3fv(&below[1].x);
      glTexCoord2f(0.0f, 1.0f);
      glVertex3fv(&above[0].x);
      glTexCoord2f(1.0f, 1.0f);
      glVertex3fv(&above[1].x);
      glEnd();
    }
  }
}
