#include "tools/render/frame_sink.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "zoom/zoomer.h"

namespace {

int Workers(const OutputKind& kind, int threads) {
  const int workers = threads > 0 ? threads : FramePipeline::WorkersForMachine();
  // A stream's workers only convert side by side; more than three wait on the writes.
  return kind.inOrder ? std::min(3, workers) : workers;
}

}  // namespace

FrameSink::FrameSink(int width, int height, const OutputTargets& targets, int threads)
    : width(width), height(height), threads(threads) {
  for (const auto& [kind, target] : targets.Chosen()) {
    Output output;
    output.writer = kind->make(target, width, height);
    output.workers = Workers(*kind, threads);
    outputs.push_back(std::move(output));
  }
}

uint64_t FrameSink::Bytes(int width, int height, const OutputTargets& targets, int threads) {
  const unsigned __int128 frame = static_cast<unsigned __int128>(std::max(width, 0)) *
                                  static_cast<unsigned __int128>(std::max(height, 0)) * 4;
  unsigned __int128 bytes = 0;
  for (const auto& chosen : targets.Chosen()) {
    const OutputKind& kind = *chosen.first;
    const int workers = Workers(kind, threads);
    bytes += FramePipeline::Buffers(workers) * frame + kind.bytes(width, height, workers);
  }
  // The framebuffers the frames are drawn into in turn.
  if (!targets.Chosen().empty()) bytes += FrameReadback::kFrames * frame;
  const unsigned __int128 limit = UINT64_MAX;
  return bytes > limit ? UINT64_MAX : static_cast<uint64_t>(bytes);
}

FrameSink::~FrameSink() {
  // No reader writes into a pipeline's buffer any more.
  readback.Close();
  // Each pipeline writes what it holds before its writer closes the file.
  for (Output& output : outputs) output.pipeline.reset();
}

bool FrameSink::Open(std::string* error) {
  const size_t frameBytes = static_cast<size_t>(width) * height * 4;
  for (Output& output : outputs) {
    if (!output.writer->Open(error)) return false;
    RenderOutput* writer = output.writer.get();
    const int w = width, h = height;
    output.pipeline = std::make_unique<FramePipeline>(
        frameBytes, output.workers, [writer, w, h](int index, const uint8_t* pixels, std::string* e) {
          return writer->Write(OutputFrame{index, w, h, pixels, nullptr}, e);
        });
  }
  return true;
}

void FrameSink::Serve(ZoomWindow& window) {
  if (outputs.empty()) return;
  if (!tried) {
    tried = true;
    // Every frame read from the window as it is taken, the way to compare the two.
    const char* how = std::getenv("ZOOMSCAPE_RENDER_READBACK");
    if (how != nullptr && std::strcmp(how, "window") == 0) return;
    const int processors = threads > 0 ? threads : static_cast<int>(std::thread::hardware_concurrency());
    std::string why;
    overlapped = readback.Open(window.hDC, width, height, FrameReadback::ReadersFor(processors), &why);
  }
  if (!overlapped) return;
  window.planePlaced = [this](float left, float bottom, float right, float top) {
    readback.PlanePlaced(left, bottom, right, top);
  };
  // Take hands the frame on without waiting for the driver to finish it.
  window.presentUnfinished = true;
}

void FrameSink::Release(ZoomWindow& window) {
  window.planePlaced = nullptr;
  window.presentUnfinished = false;
}

bool FrameSink::Take(int index, std::string* error) {
  if (outputs.empty()) return true;
  FramePipeline* first = outputs.front().pipeline.get();
  uint8_t* pixels = first->Buffer();
  if (pixels == nullptr) return first->Submit(index, nullptr, error);  // an earlier frame failed
  if (overlapped) {
    FrameReadback::Read done;
    readback.Take(index, pixels, &done);
    return done.pixels == nullptr || Queue(done.index, done.pixels, error);
  }
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
  return Queue(index, pixels, error);
}

// The other outputs get copies, as each frees its buffers on its own.
bool FrameSink::Queue(int index, uint8_t* pixels, std::string* error) {
  for (size_t i = 1; i < outputs.size(); ++i) {
    FramePipeline* other = outputs[i].pipeline.get();
    uint8_t* copy = other->Buffer();
    if (copy == nullptr) return other->Submit(index, nullptr, error);
    std::memcpy(copy, pixels, static_cast<size_t>(width) * height * 4);
    if (!other->Submit(index, copy, error)) return false;
  }
  return outputs.front().pipeline->Submit(index, pixels, error);
}

bool FrameSink::Close(std::string* error) {
  for (FrameReadback::Read done; readback.Finish(&done);) {
    if (!Queue(done.index, done.pixels, error)) return false;
  }
  for (Output& output : outputs) {
    if (output.pipeline && !output.pipeline->Finish(error)) return false;
  }
  for (Output& output : outputs) {
    if (!output.writer->Close(error)) return false;
  }
  return true;
}
