// The still's final picture as files: the display picture as a PNG or as its RGBA 5551
// words, the HSV picture as its words. Each file appears under its name only once complete.

#include <vector>

#include "image/output_file.h"
#include "image/pix16.h"
#include "image/png_out.h"
#include "image/rgb_picture.h"
#include "tools/render/render_output.h"

namespace {

// Rows of 16-bit words as little-endian bytes, `stride` bytes apart in memory.
bool WriteWords(const std::string& path, const uint8_t* first, size_t stride, size_t words,
                size_t rows, std::string* error) {
  OutputFile file(path);
  if (!file.Open(error)) return false;
  std::vector<uint8_t> bytes(words * 2);
  for (size_t y = 0; y < rows; ++y) {
    const auto* row = reinterpret_cast<const uint16_t*>(first + y * stride);
    for (size_t x = 0; x < words; ++x) {
      bytes[2 * x] = static_cast<uint8_t>(row[x] & 0xFF);
      bytes[2 * x + 1] = static_cast<uint8_t>(row[x] >> 8);
    }
    if (!file.Write(bytes.data(), bytes.size(), error)) return false;
  }
  return file.Commit(error);
}

// A still's file is written whole by Write; there is nothing to open or close apart.
class StillFile : public RenderOutput {
 public:
  using Writer = bool (*)(const std::string& path, const Pix16& picture, std::string* error);
  StillFile(std::string path, Writer writer) : path(std::move(path)), writer(writer) {}
  bool Open(std::string*) override { return true; }
  bool Write(const OutputFrame& frame, std::string* error) override {
    return writer(path, *frame.picture, error);
  }
  bool Close(std::string*) override { return true; }

 private:
  const std::string path;
  const Writer writer;
};

bool WritePng(const std::string& path, const Pix16& picture, std::string* error) {
  const Image0& display = picture.Display();
  const std::vector<uint8_t> rgb = DisplayPictureRgb(display);
  return WritePngRgb(path, static_cast<int>(display.width), static_cast<int>(display.height),
                     rgb.data(), error);
}

bool WriteHsv(const std::string& path, const Pix16& picture, std::string* error) {
  return WriteWords(path, reinterpret_cast<const uint8_t*>(picture.next),
                    size_t{2} * picture.width, picture.width, picture.height, error);
}

bool WriteRgba(const std::string& path, const Pix16& picture, std::string* error) {
  const Image0& display = picture.Display();
  return WriteWords(path, display.pixels, display.pitch, display.width, display.height, error);
}

}  // namespace

std::unique_ptr<RenderOutput> MakeStillPng(const std::string& file, int, int) {
  return std::make_unique<StillFile>(file, WritePng);
}

std::unique_ptr<RenderOutput> MakeStillHsv(const std::string& file, int, int) {
  return std::make_unique<StillFile>(file, WriteHsv);
}

std::unique_ptr<RenderOutput> MakeStillRgba(const std::string& file, int, int) {
  return std::make_unique<StillFile>(file, WriteRgba);
}
