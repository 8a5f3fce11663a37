/*
 * Reads each rendered frame back from OpenGL and feeds it to one pipeline for PNG files, one for a
 * YUV4MPEG2 stream, or both. Open must come first, as it makes the pipelines; Take then runs on
 * the thread that owns the context, and Close waits for the workers and reports late write errors.
 * The encoding callbacks run on worker threads, where the stream, its turn counter and its error
 * are shared under a mutex of their own.
 */
#include "tools/render/frame_sink.h"

#include <GL/gl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "image/png_out.h"
#include "tools/render/y4m_frame.h"

namespace {

// A positive request is taken uncapped; 0 or less leaves the number to the machine.
int PngWorkers(int threads) { return threads > 0 ? threads : FramePipeline::WorkersForMachine(); }
// The stream's workers only convert side by side; more than three wait on the writes.
int Y4mWorkers(int threads) { return std::min(3, PngWorkers(threads)); }

}  // namespace

FrameSink::FrameSink(int width, int height, std::string framesDir, std::string y4mFile,
                     int threads)
    : width(width),
      height(height),
      framesDir(std::move(framesDir)),
      y4mFile(std::move(y4mFile)),
      pngWorkers(PngWorkers(threads)),
      y4mWorkers(Y4mWorkers(threads)) {}

uint64_t FrameSink::Bytes(int width, int height, bool png, bool y4m, int threads) {
  // 128-bit arithmetic keeps the products from wrapping before the final clamp. For 640 x 480 a
  // frame is 1228800 bytes, so two PNG workers with their 5 buffers come to 6144000.
  const unsigned __int128 frame = static_cast<unsigned __int128>(std::max(width, 0)) *
                                  static_cast<unsigned __int128>(std::max(height, 0)) * 4;
  unsigned __int128 bytes = 0;
  if (png) bytes += FramePipeline::Buffers(PngWorkers(threads)) * frame;
  if (y4m) {
    const unsigned __int128 planes = Yuv420Bytes(width, height);
    bytes += FramePipeline::Buffers(Y4mWorkers(threads)) * frame;
    bytes += static_cast<unsigned>(Y4mWorkers(threads)) * planes + 4 * planes;
  }
  const unsigned __int128 limit = UINT64_MAX;
  return bytes > limit ? UINT64_MAX : static_cast<uint64_t>(bytes);
}

FrameSink::~FrameSink() {
  // The pipelines must end before the stream is closed, because their destructors still write what
  // is queued.
  png.reset();
  y4m.reset();  // its worker writes to the stream until the queue is empty
  if (stream != nullptr && stream != stdout) std::fclose(stream);
}

bool FrameSink::Open(std::string* error) {
  const size_t frameBytes = static_cast<size_t>(width) * height * 4;
  if (!framesDir.empty()) {
    std::error_code code;
    std::filesystem::create_directories(framesDir, code);
    // This test decides, not the error code above, so a directory that already exists will do.
    if (!std::filesystem::is_directory(framesDir)) {
      *error = "cannot make the frames directory " + framesDir;
      return false;
    }
    png = std::make_unique<FramePipeline>(frameBytes, pngWorkers,
                                          [this](int index, const uint8_t* pixels,
                                                 std::string* e) { return WritePng(index, pixels, e); });
  }
  if (!y4mFile.empty()) {
    stream = y4mFile == "-" ? stdout : std::fopen(y4mFile.c_str(), "wb");
    if (stream == nullptr) {
      *error = "cannot open " + y4mFile + ": " + std::strerror(errno);
      return false;
    }
    // Whole frames go out in one write each, through a buffer that holds several.
    std::setvbuf(stream, nullptr, _IOFBF, 4 * Yuv420Bytes(width, height));
    // The header goes out before the stream's pipeline exists, so no worker can put a frame ahead
    // of it.
    std::fprintf(stream, "YUV4MPEG2 W%d H%d F60:1 Ip A1:1 C420jpeg\n", width, height);
    y4m = std::make_unique<FramePipeline>(frameBytes, y4mWorkers,
                                          [this](int index, const uint8_t* pixels,
                                                 std::string* e) { return WriteY4m(index, pixels, e); });
  }
  return true;
}

bool FrameSink::Take(int index, std::string* error) {
  if (!png && !y4m) return true;
  FramePipeline* first = png ? png.get() : y4m.get();
  uint8_t* pixels = first->Buffer();
  if (pixels == nullptr) return first->Submit(index, error);  // an earlier frame failed
  // Rows are packed without padding, as the writers expect: at 3 pixels wide a row is 12 bytes,
  // which an alignment of 8 would stretch to 16.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
  if (png && y4m) {
    // Both outputs: the stream's worker gets a copy, as the two free their buffers apart.
    uint8_t* copy = y4m->Buffer();
    if (copy == nullptr) return y4m->Submit(index, error);
    std::memcpy(copy, pixels, static_cast<size_t>(width) * height * 4);
    if (!y4m->Submit(index, error)) return false;
  }
  return first->Submit(index, error);
}

bool FrameSink::Close(std::string* error) {
  if (png && !png->Finish(error)) return false;
  if (y4m && !y4m->Finish(error)) return false;
  if (stream == nullptr) return true;
  // Bytes may still sit in the stream's buffer after the last frame, so a full disk can show up
  // only at this flush. The stream itself stays open until the destructor.
  const bool ok = std::fflush(stream) == 0 && !std::ferror(stream);
  if (!ok) *error = "cannot write " + y4mFile;
  return ok;
}

bool FrameSink::WritePng(int index, const uint8_t* pixels, std::string* error) const {
  char name[32];
  // Five digits are a minimum: 7 gives frame-00007.png and 123456 gives frame-123456.png, which
  // still fits the array.
  std::snprintf(name, sizeof name, "frame-%05d.png", index);
  const std::string path = (std::filesystem::path(framesDir) / name).string();
  return WritePngBgraBottomUp(path, width, height, pixels, error);
}

// The stream's workers convert side by side, each into planes of its own, and then write
// strictly in frame order: a worker waits for the frame before its own to be out.
bool FrameSink::WriteY4m(int index, const uint8_t* pixels, std::string* error) {
  // Each worker thread keeps its planes from frame to frame, so the memory is not allocated anew
  // every time.
  thread_local std::vector<uint8_t> planes;
  planes.resize(Yuv420Bytes(width, height));
  BgraToYuv420(pixels, width, height, planes.data());
  std::unique_lock<std::mutex> lock(streamMutex);
  // Frame numbers must start at 0 and have no gaps, or this wait does not end. Jobs leave the
  // queue in order, so the awaited frame is already with another worker; an error also ends the
  // wait, as no later frame can follow a broken one.
  streamTurn.wait(lock, [&] { return nextStreamFrame == index || !streamError.empty(); });
  if (streamError.empty() &&
      (std::fputs("FRAME\n", stream) < 0 ||
       std::fwrite(planes.data(), 1, planes.size(), stream) != planes.size())) {
    streamError = "cannot write " + y4mFile;
  }
  // The turn moves on even after an error, and the wake-up lets waiting workers see that error and
  // give up.
  nextStreamFrame += 1;
  streamTurn.notify_all();
  if (!streamError.empty()) *error = streamError;
  return streamError.empty();
}
