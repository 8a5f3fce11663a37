#pragma once
// The tile grid of the plane for a picture of any size, as the renderer builds the engine
// for its larger pictures (the window keeps the three sizes of Zoomer::Create). The plane
// needs tiles of one size that together cover the picture exactly, each a texture the
// driver can hold.

#include <string>

struct PlaneGrid {
  int columns = 0;
  int rows = 0;
  int tileWidth = 0;
  int tileHeight = 0;
};

// What the driver lets a tile texture be.
struct TileLimits {
  int maxSide = 0;       // GL_MAX_TEXTURE_SIZE
  bool anySide = false;  // sides other than powers of two (OpenGL 2.0, or the extension)
};

// The limits of the current OpenGL context.
TileLimits CurrentTileLimits();

// Each side is cut into tiles of 256 pixels where that divides it, else of the largest side
// from 255 down to 64 that divides it (fewer tiles mean fewer upload frames per cycle), else
// of the largest the driver takes. False with *why for a side of no such tile, or for a
// picture smaller than 4x4.
bool ChoosePlaneGrid(int pictureWidth, int pictureHeight, const TileLimits& limits,
                     PlaneGrid* grid, std::string* why);
