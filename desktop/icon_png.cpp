// Writes the program's icon at one size as a full-colour PNG, for the desktop's icon theme:
// the same square of the same picture as the window's icons (app/tools/icon_source.h).
//
//   zoomscape-iconpng SIZE FILE

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/tools/icon_source.h"
#include "image/png_out.h"

int main(int argc, char** argv) {
  const int size = argc == 3 ? std::atoi(argv[1]) : 0;
  if (size < 16 || size > 512) {
    std::fprintf(stderr, "usage: %s SIZE FILE (SIZE 16 to 512)\n", argv[0]);
    return 2;
  }
  // Nearly the whole height of the picture, as for the window's icons, so that its large
  // shapes and not its fine noise make the icon at every size.
  const Picture source = SourcePicture(768, 512);
  const Picture icon = ShrinkCentre(source, size, 512 / size);
  std::vector<uint8_t> rgb;
  for (const Rgb& p : icon.pixels)
    for (int c : p) rgb.push_back(static_cast<uint8_t>(c));
  std::string error;
  if (!WritePngRgb(argv[2], size, size, rgb.data(), &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  return 0;
}
