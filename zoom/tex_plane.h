#pragma once
// A picture drawn as a flat rectangle of tile textures of one size, kept in two sets: the front
// set is drawn while the back set is refilled tile by tile, and swapping them shows the new
// picture at once. Needs the window's OpenGL context to be current for everything but
// construction.

#include <GL/gl.h>

#include <memory>

class DebugConsole;
class Image0;

class TexPlane {
 public:
  struct Vertex {
    float x, y, z;
  };

  TexPlane() = default;
  ~TexPlane() { Destroy(); }
  TexPlane(const TexPlane&) = delete;
  TexPlane& operator=(const TexPlane&) = delete;

  // Checks the picture against the grid, then builds both texture sets (each holding the
  // picture) and a grid that fills the viewport. False with a console line on refusal; a
  // refused size or depth leaves an existing plane as it was.
  bool Create(int columns, int rows, int tileWidth, int tileHeight, const Image0* image);
  // Deletes both texture sets and clears every field but `storage`; harmless on a cleared
  // plane.
  void Destroy();

  // Overwrites back-set texture (column, row) from the picture, in place.
  bool UploadTile(int column, int row, const Image0* image);
  void SwapSets();
  // Places the grid evenly over the rectangle, in normalised device coordinates.
  void SetGeometry(float left, float bottom, float right, float top);
  // Draws the front set, one triangle strip per tile, leaving out the tiles that lie wholly
  // outside the viewport.
  void Draw() const;

  int columns = 0;
  int rows = 0;
  int tileWidth = 0;
  int tileHeight = 0;
  // Both sets: names[0 .. tiles-1] and names[tiles .. 2*tiles-1].
  std::unique_ptr<GLuint[]> names;
  GLuint* front = nullptr;
  GLuint* back = nullptr;
  // (columns+1) x (rows+1) grid corners, row 0 at the bottom.
  std::unique_ptr<Vertex[]> vertices;

  int Tiles() const { return columns * rows; }

  // How the next Create asks the driver to keep the texels. GL_RGB5_A1 is the plane's own
  // format. Plain GL_RGBA lets the driver keep the 5551 words as they come, which Mesa does
  // and samples into the same pixels: an upload is then a copy instead of a repacking of
  // every texel (about 25 times as fast), and drawing from the tiles costs less too.
  GLint storage = GL_RGB5_A1;

  // Where refusals and failures are reported; not owned, none means they go unreported.
  DebugConsole* console = nullptr;

 private:
  bool NewTextures(const Image0* image);
  bool NewGeometry();
  void PointUnpackAt(int column, int row, const Image0* image) const;
  void Say(const char* line) const;
  static bool Visible(const Vertex& corner, const Vertex& opposite);
};
