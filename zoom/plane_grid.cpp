/*
 * Works out how a picture is cut into equal textures, and how large a picture a window should get.
 * CurrentTileLimits asks the driver what it accepts, so it needs a current OpenGL context; the
 * sizing functions take those limits as an argument and make no OpenGL calls themselves.
 * ChooseScreenPicture tries widths from the largest down and accepts the first that fits the
 * memory budget and that ChoosePlaneGrid can cut. Nothing is kept between calls.
 */
#include "zoom/plane_grid.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cmath>
#include <cstdint>

#include <unistd.h>

namespace {

constexpr int kPreferredTile = 256;
// Narrower tiles would make the upload frames outnumber the strips of a cycle.
constexpr int kSmallestTile = 64;

bool PowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

bool Fits(int length, int side, const TileLimits& limits) {
  return side <= limits.maxSide && length % side == 0 && (limits.anySide || PowerOfTwo(side));
}

// The tile side for one side of the picture, or 0.
int TileSide(int length, const TileLimits& limits) {
  // Counting down makes the first hit the largest tile: 768 gives 256, and 1000 gives 250 where
  // any side is allowed. With powers of two only, 1000 has no divisor from 64 up and ends at 0.
  for (int side = std::min(length, kPreferredTile); side >= kSmallestTile; --side) {
    if (Fits(length, side, limits)) return side;
  }
  // The side has no divisor in the preferred range: one tile wider than that, as few as
  // the driver allows (at most the whole side).
  for (int side = std::min(length, limits.maxSide); side > kPreferredTile; --side) {
    if (Fits(length, side, limits)) return side;
  }
  // A side shorter than the smallest tile is one tile.
  if (length < kSmallestTile && Fits(length, length, limits)) return length;
  return 0;
}

bool Listed(const char* name) {
  const char* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  if (all == nullptr) return false;
  const size_t length = std::strlen(name);
  // The name must stand as a whole word, since one extension's name can be the beginning of
  // another's; after a partial match the search resumes one character on. Testing for the start of
  // the list first keeps at[-1] inside the string.
  for (const char* at = std::strstr(all, name); at != nullptr; at = std::strstr(at + 1, name)) {
    if ((at == all || at[-1] == ' ') && (at[length] == '\0' || at[length] == ' ')) return true;
  }
  return false;
}

}  // namespace

TileLimits CurrentTileLimits() {
  TileLimits limits;
  GLint side = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
  limits.maxSide = side;
  int major = 0, minor = 0;
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  // A version text that does not begin with two numbers counts as older than 2.0, which leaves the
  // decision to the extension list.
  const bool two = version != nullptr && std::sscanf(version, "%d.%d", &major, &minor) == 2 &&
                   major >= 2;
  limits.anySide = two || Listed("GL_ARB_texture_non_power_of_two");
  return limits;
}

bool ChoosePlaneGrid(int pictureWidth, int pictureHeight, const TileLimits& limits,
                     PlaneGrid* grid, std::string* why) {
  const std::string size = std::to_string(pictureWidth) + "x" + std::to_string(pictureHeight);
  if (pictureWidth < 4 || pictureHeight < 4) {
    *why = "a " + size + " picture is too small for the plane";
    return false;
  }
  const int tileWidth = TileSide(pictureWidth, limits);
  const int tileHeight = TileSide(pictureHeight, limits);
  if (tileWidth == 0 || tileHeight == 0) {
    const char* side = tileWidth == 0 ? "width" : "height";
    const int length = tileWidth == 0 ? pictureWidth : pictureHeight;
    *why = "a " + size + " picture cannot be cut into tiles: no tile " + side + " of " +
           std::to_string(kSmallestTile) + " to " + std::to_string(limits.maxSide) +
           " pixels (the driver's largest texture)" +
           (limits.anySide ? "" : " that is a power of two") + " divides " +
           std::to_string(length);
    return false;
  }
  *grid = {pictureWidth / tileWidth, pictureHeight / tileHeight, tileWidth, tileHeight};
  return true;
}

uint64_t PictureBuildBytes(int width, int height) {
  // Widened before multiplying, so that large sides do not overflow an int. 1280x1024 comes to
  // 18,350,080 bytes.
  const uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  // 2 + 2 + 2 bytes of pictures, 2 x 2 of textures, 2 x 2 of the driver's copies.
  return pixels * 14;
}

uint64_t AvailableBuildMemory() {
  const long pages = sysconf(_SC_AVPHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return UINT64_MAX;  // unknown: the driver decides
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize) / 2;
}

namespace {

// Rounds to the nearest multiple of step, but never below one step, so a tiny client still gets a
// usable side.
int RoundTo(double value, int step) {
  return std::max(step, static_cast<int>(value / step + 0.5) * step);
}

// The height for a picture `width` wide in the client's proportions.
int ScreenHeight(int width, int clientWidth, int clientHeight, const TileLimits& limits) {
  const double exact = static_cast<double>(width) * clientHeight / clientWidth;
  const int whole = RoundTo(exact, kPreferredTile);
  // A 1920x1080 client at width 2304 has an exact height of 1296; 1280 is only 16 away and is
  // taken. A 1024x768 client at width 1280 needs 960; 1024 is 64 away, over the 38.4 allowed, so
  // the finer step keeps 960.
  if (std::abs(whole - exact) <= 0.04 * exact) return whole;
  return RoundTo(exact, limits.anySide ? 16 : kSmallestTile);
}

bool Holds(int width, int height, const TileLimits& limits, uint64_t memoryBytes) {
  PlaneGrid grid;
  std::string why;
  return PictureBuildBytes(width, height) <= memoryBytes &&
         ChoosePlaneGrid(width, height, limits, &grid, &why);
}

}  // namespace

bool ChooseScreenPicture(int clientWidth, int clientHeight, const TileLimits& limits,
                         uint64_t memoryBytes, ScreenPicture* picture) {
  *picture = {};
  if (clientWidth <= 0 || clientHeight <= 0) {
    picture->width = 768;
    picture->height = 512;
    return true;
  }
  const int wanted = RoundTo(1.2 * clientWidth, kPreferredTile);
  // The height is computed anew for each width, so a smaller picture keeps the client's
  // proportions.
  for (int width = wanted; width >= kPreferredTile; width -= kPreferredTile) {
    const int height = ScreenHeight(width, clientWidth, clientHeight, limits);
    if (Holds(width, height, limits, memoryBytes)) {
      *picture = {width, height, width != wanted};
      return true;
    }
  }
  return false;
}
