#include "tools/render/png_out.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/render/output_file.h"

bool WritePngRgb(const std::string& path, int width, int height, const uint8_t* rgb,
                 std::string* error) {
  if (width <= 0 || height <= 0 || rgb == nullptr) {
    *error = "cannot write " + path + ": no picture";
    return false;
  }
  OutputFile file(path);
  if (!file.Open(error)) return false;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  // The simplified writer adds no time or text chunks: equal pictures give equal files.
  const png_int_32 rowBytes = 3 * width;
  errno = 0;
  if (!png_image_write_to_stdio(&image, file.Stream(), 0, rgb, rowBytes, nullptr)) {
    // A failed write is told best by the system's reason (a full disk, say).
    const int failure = std::ferror(file.Stream()) ? errno : 0;
    const std::string reason = failure != 0              ? std::strerror(failure)
                               : image.message[0] != '\0' ? image.message
                                                          : "PNG not written";
    png_image_free(&image);
    *error = "cannot write " + path + ": " + reason;
    return false;  // the temporary file goes with `file`
  }
  return file.Commit(error);
}
