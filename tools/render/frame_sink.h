#pragma once
// Frames go out as numbered PNG files, as a YUV4MPEG2 stream, both, or nowhere (to measure).
// Each frame is read back once from the current OpenGL context, in the framebuffer's own
// byte order (blue, green, red and a fourth byte: the driver's fastest read, a plain copy
// on Mesa), straight into a buffer of a pipeline whose workers encode and write it while
// the next frames render: PNG files on several workers in any order, the stream on up to
// three that write in frame order.

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include "tools/render/frame_pipeline.h"

class FrameSink {
 public:
  // Frames of width x height pixels; `framesDir` gets DIR/frame-00000.png, ... and
  // `y4mFile` the stream ("-" standard output); an empty name writes no such output.
  // `threads` PNG workers (the stream takes at most three of them); 0: one per processor
  // beside the renderer's own.
  FrameSink(int width, int height, std::string framesDir, std::string y4mFile, int threads = 0);
  ~FrameSink();
  FrameSink(const FrameSink&) = delete;
  FrameSink& operator=(const FrameSink&) = delete;

  // Makes the frames directory and opens the stream; false with *error.
  bool Open(std::string* error);
  // Reads the finished frame back and queues it; false with *error once an output failed.
  bool Take(int index, std::string* error);
  // Waits until every frame is written; false with *error.
  bool Close(std::string* error);

  // The memory the writers take for such frames at most: every buffer of the pipelines,
  // the stream's planes and its output buffer. Saturates rather than wrapping.
  static uint64_t Bytes(int width, int height, bool png, bool y4m, int threads);

 private:
  bool WritePng(int index, const uint8_t* pixels, std::string* error) const;
  bool WriteY4m(int index, const uint8_t* pixels, std::string* error);

  const int width;
  const int height;
  const std::string framesDir;
  const std::string y4mFile;
  const int pngWorkers;
  const int y4mWorkers;
  FILE* stream = nullptr;
  std::mutex streamMutex;
  std::condition_variable streamTurn;
  int nextStreamFrame = 0;
  std::string streamError;
  std::unique_ptr<FramePipeline> png;
  std::unique_ptr<FramePipeline> y4m;
};
