#include "image/png_out.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "image/output_file.h"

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

namespace {

// libpng reports a failure by a long jump out of its own call; nothing with a destructor
// lives in the frame that sets the jump, so the jump is safe there.
struct PngWriter {
  png_structp png = nullptr;
  png_infop info = nullptr;
  char message[200] = "PNG not written";
  ~PngWriter() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

void PngFailed(png_structp png, png_const_charp text) {
  auto* writer = static_cast<PngWriter*>(png_get_error_ptr(png));
  std::snprintf(writer->message, sizeof writer->message, "%s", text);
  png_longjmp(png, 1);
}

void PngWarned(png_structp, png_const_charp) {}

// Deflate level 1 measured fastest on the zoom's frames: level 3 wrote them at three
// quarters of its rate, the default level 6 at less than half, for files only 4 % and 11 %
// smaller, since their fine detail leaves deeper searches little to find. Row filters are
// left out for the same reason.
bool EncodeBgra(PngWriter& writer, FILE* file, int width, int height, const uint8_t* bgra,
                std::vector<png_bytep>& rows) {
  if (setjmp(png_jmpbuf(writer.png))) return false;
  png_init_io(writer.png, file);
  png_set_IHDR(writer.png, writer.info, static_cast<png_uint_32>(width),
               static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(writer.png, 1);
  png_set_filter(writer.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_write_info(writer.png, writer.info);
  png_set_bgr(writer.png);
  png_set_filler(writer.png, 0, PNG_FILLER_AFTER);  // the fourth byte is not written
  for (int y = 0; y < height; ++y) {
    rows[y] = const_cast<png_bytep>(bgra + static_cast<size_t>(height - 1 - y) * width * 4);
  }
  png_write_image(writer.png, rows.data());
  png_write_end(writer.png, nullptr);
  return true;
}

}  // namespace

bool WritePngBgraBottomUp(const std::string& path, int width, int height, const uint8_t* bgra,
                          std::string* error) {
  if (width <= 0 || height <= 0 || bgra == nullptr) {
    *error = "cannot write " + path + ": no picture";
    return false;
  }
  OutputFile file(path);
  if (!file.Open(error)) return false;
  PngWriter writer;
  writer.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &writer, PngFailed, PngWarned);
  if (writer.png != nullptr) writer.info = png_create_info_struct(writer.png);
  std::vector<png_bytep> rows(static_cast<size_t>(height));
  errno = 0;
  if (writer.info == nullptr || !EncodeBgra(writer, file.Stream(), width, height, bgra, rows)) {
    // A failed write is told best by the system's reason (a full disk, say).
    const int failure = std::ferror(file.Stream()) ? errno : 0;
    *error = "cannot write " + path + ": " + (failure != 0 ? std::strerror(failure) : writer.message);
    return false;  // the temporary file goes with `file`
  }
  return file.Commit(error);
}
