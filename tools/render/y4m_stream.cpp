// The zoom's frames as one YUV4MPEG2 stream, to a file or standard output ("-"). Up to
// three workers convert frames side by side, each into planes of its own, and then write
// strictly in frame order: a worker waits for the frame before its own to be out.

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "tools/render/render_output.h"
#include "tools/render/y4m_frame.h"

namespace {

class Y4mStream : public RenderOutput {
 public:
  Y4mStream(std::string file, int width, int height)
      : file(std::move(file)), width(width), height(height) {}
  ~Y4mStream() override {
    if (stream != nullptr && stream != stdout) std::fclose(stream);
  }

  bool Open(std::string* error) override {
    stream = file == "-" ? stdout : std::fopen(file.c_str(), "wb");
    if (stream == nullptr) {
      *error = "cannot open " + file + ": " + std::strerror(errno);
      return false;
    }
    // Whole frames go out in one write each, through a buffer that holds several.
    std::setvbuf(stream, nullptr, _IOFBF, 4 * Yuv420Bytes(width, height));
    std::fprintf(stream, "YUV4MPEG2 W%d H%d F60:1 Ip A1:1 C420jpeg\n", width, height);
    return true;
  }

  bool Write(const OutputFrame& frame, std::string* error) override {
    thread_local std::vector<uint8_t> planes;
    planes.resize(Yuv420Bytes(width, height));
    BgraToYuv420(frame.bgra, width, height, planes.data());
    std::unique_lock<std::mutex> lock(turnMutex);
    turn.wait(lock, [&] { return nextFrame == frame.index || !failure.empty(); });
    if (failure.empty() &&
        (std::fputs("FRAME\n", stream) < 0 ||
         std::fwrite(planes.data(), 1, planes.size(), stream) != planes.size())) {
      failure = "cannot write " + file;
    }
    nextFrame += 1;
    turn.notify_all();
    if (!failure.empty()) *error = failure;
    return failure.empty();
  }

  bool Close(std::string* error) override {
    if (stream == nullptr) return true;
    const bool ok = std::fflush(stream) == 0 && !std::ferror(stream);
    if (!ok) *error = "cannot write " + file;
    return ok;
  }

 private:
  const std::string file;
  const int width;
  const int height;
  FILE* stream = nullptr;
  std::mutex turnMutex;
  std::condition_variable turn;
  int nextFrame = 0;
  std::string failure;
};

}  // namespace

std::unique_ptr<RenderOutput> MakeY4mStream(const std::string& file, int width, int height) {
  return std::make_unique<Y4mStream>(file, width, height);
}

// Each worker's planes and the stream's buffer of four frames.
uint64_t Y4mStreamBytes(int width, int height, int workers) {
  const uint64_t planes = Yuv420Bytes(width, height);
  return (static_cast<uint64_t>(workers) + 4) * planes;
}
