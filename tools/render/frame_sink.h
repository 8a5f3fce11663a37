#pragma once
// The zoom's frames go to every output the command line asks for (see render_output.h), or
// nowhere (to measure). Each frame is read back once, in the framebuffer's own byte order
// (blue, green, red and a fourth byte: the driver's fastest read, a plain copy on Mesa),
// straight into a buffer of a pipeline whose workers hand it to the output while the next
// frames render: outputs that take frames in any order on several workers, a stream on up
// to three. An engine the sink serves draws into framebuffers of the sink's own, read back
// on threads while the next frame is drawn (frame_readback.h); otherwise, or where the
// driver cannot, each frame is read from the window when it is taken.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/render/frame_pipeline.h"
#include "tools/render/frame_readback.h"
#include "tools/render/render_output.h"

struct ZoomWindow;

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
  // The engine drawing into `window` (on its context, the current one) draws its frames into
  // the sink's framebuffers from now on, when the driver allows it. Call again for each new
  // engine; the frames go on as from one window.
  void Serve(ZoomWindow& window);
  // The engine of `window` is done: its hooks no longer lead to the sink.
  void Release(ZoomWindow& window);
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

  bool Queue(int index, uint8_t* pixels, std::string* error);

  const int width;
  const int height;
  const int threads;
  std::vector<Output> outputs;
  FrameReadback readback;
  bool overlapped = false;  // the readback is open and frames go through it
  bool tried = false;       // opening it was tried
};
