/*
 * Turns the two palette pictures kept as data into the platform layer's icon images and registers
 * both as one group, handing the layer's answer back to the caller unchanged.
 */
#include "app/icon_resource.h"

#include "app/icon_data.h"

namespace {

IconImage ToImage(const IconPixels& icon) {
  IconImage image;
  image.width = icon.width;
  image.height = icon.height;
  image.colors = icon.colors;
  image.pixels.assign(icon.pixels, icon.pixels + icon.width * icon.height);
  image.palette.resize(icon.colors);
  for (int i = 0; i < icon.colors; ++i) {
    // Entries are three bytes apart, so colour 5 starts at byte 15.
    const uint8_t* rgb = icon.palette + 3 * i;
    image.palette[i] = PALETTEENTRY{rgb[0], rgb[1], rgb[2], 0};
  }
  return image;
}

}  // namespace

std::vector<IconImage> ZoomscapeIconImages() { return {ToImage(kIcon32), ToImage(kIcon48)}; }

BOOL RegisterIconResources() {
  return RegisterIconResource(kIconResourceName, ZoomscapeIconImages());
}
