// The zoom's frames as numbered PNG files in a folder: each file stands alone, so several
// workers write them at once, in whatever order they finish.

#include <filesystem>

#include "image/png_out.h"
#include "tools/render/render_output.h"

namespace {

class PngFrames : public RenderOutput {
 public:
  explicit PngFrames(std::string folder) : folder(std::move(folder)) {}

  bool Open(std::string* error) override {
    std::error_code code;
    std::filesystem::create_directories(folder, code);
    if (std::filesystem::is_directory(folder)) return true;
    *error = "cannot make the frames directory " + folder;
    return false;
  }

  bool Write(const OutputFrame& frame, std::string* error) override {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%05d.png", frame.index);
    const std::string path = (std::filesystem::path(folder) / name).string();
    return WritePngBgraBottomUp(path, frame.width, frame.height, frame.bgra, error);
  }

  bool Close(std::string*) override { return true; }

 private:
  const std::string folder;
};

}  // namespace

std::unique_ptr<RenderOutput> MakePngFrames(const std::string& folder, int, int) {
  return std::make_unique<PngFrames>(folder);
}
