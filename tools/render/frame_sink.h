#pragma once
// The zoom's frames go to every output the command line asks for (see render_output.h), or
// nowhere (to measure). Each frame is read back once from the current OpenGL context, in the
// framebuffer's own byte order (blue, green, red and a fourth byte: the driver's fastest
// read, a plain copy on Mesa), straight into a buffer of a pipeline whose workers hand it
// to the output while the next frames render: outputs that take frames in any order on
// several workers, a stream on up to three.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/render/frame_pipeline.h"
#include "tools/render/render_output.h"

class FrameSink {
 public:
  // Frames of width x height pixels to each of `targets`. `threads` workers per output
  // (a stream takes at most three); 0: one per processor beside the renderer's own.
  FrameSink(int width, int height, const OutputTargets& targets, int threads = 0);
  ~FrameSink();
  FrameSink(const FrameSink&) = delete;
  FrameSink& operator=(const FrameSink&) = delete;

  // Opens every output; false with *error.
  bool Open(std::string* error);
  // Reads the finished frame back and queues it; false with *error once an output failed.
  bool Take(int index, std::string* error);
  // Waits until every frame is written; false with *error.
  bool Close(std::string* error);

  // The memory the outputs take for such frames at most: every buffer of the pipelines and
  // what each writer holds besides. Saturates rather than wrapping.
  static uint64_t Bytes(int width, int height, const OutputTargets& targets, int threads);

 private:
  struct Output {
    std::unique_ptr<RenderOutput> writer;
    int workers = 1;
    std::unique_ptr<FramePipeline> pipeline;  // gone before its writer
  };

  const int width;
  const int height;
  std::vector<Output> outputs;
};
