#pragma once
// The tile grid of the plane for a picture of any size, as the renderer builds the engine
// for its larger pictures (the window keeps the three sizes of Zoomer::Create). The plane
// needs tiles of one size that together cover the picture exactly, each a texture the
// driver can hold.

#include <cstdint>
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

// The picture for a window of clientWidth x clientHeight pixels at the screen detail: about
// 1.2 times the client's width (whole 256-pixel tiles) in the client's own proportions, its
// height in whole tiles where that is within 4 % of them, else in steps of 16 (or 64 on a
// driver of power-of-two textures only), so that the plane, 1.1 window heights tall at a
// cycle's start, covers the window at every frame. A picture that the driver's textures or
// `memoryBytes` cannot hold is made smaller, in steps of a tile's width, down to the one
// that fits (*shrunk then true). A window with no client area gets 768x512. False only when
// no picture of at least 256 pixels' width fits.
struct ScreenPicture {
  int width = 0;
  int height = 0;
  bool shrunk = false;
};
bool ChooseScreenPicture(int clientWidth, int clientHeight, const TileLimits& limits,
                         uint64_t memoryBytes, ScreenPicture* picture);

// Bytes one build holds for a picture of that size: the two HSV pictures and the display
// picture, both texture sets, and as much again for the driver's own copies of them.
uint64_t PictureBuildBytes(int width, int height);

// Memory the program may take for a build now: half of what the system reports available.
uint64_t AvailableBuildMemory();
