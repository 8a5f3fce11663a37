#include "tools/render/frame_sink.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstring>

namespace {

int Workers(const OutputKind& kind, int threads) {
  const int workers = threads > 0 ? threads : FramePipeline::WorkersForMachine();
  // A stream's workers only convert side by side; more than three wait on the writes.
  return kind.inOrder ? std::min(3, workers) : workers;
}

}  // namespace

FrameSink::FrameSink(int width, int height, const OutputTargets& targets, int threads)
    : width(width), height(height) {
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
  const unsigned __int128 limit = UINT64_MAX;
  return bytes > limit ? UINT64_MAX : static_cast<uint64_t>(bytes);
}

FrameSink::~FrameSink() {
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

bool FrameSink::Take(int index, std::string* error) {
  if (outputs.empty()) return true;
  FramePipeline* first = outputs.front().pipeline.get();
  uint8_t* pixels = first->Buffer();
  if (pixels == nullptr) return first->Submit(index, error);  // an earlier frame failed
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
  // The other outputs get copies, as each frees its buffers on its own.
  for (size_t i = 1; i < outputs.size(); ++i) {
    FramePipeline* other = outputs[i].pipeline.get();
    uint8_t* copy = other->Buffer();
    if (copy == nullptr) return other->Submit(index, error);
    std::memcpy(copy, pixels, static_cast<size_t>(width) * height * 4);
    if (!other->Submit(index, error)) return false;
  }
  return first->Submit(index, error);
}

bool FrameSink::Close(std::string* error) {
  for (Output& output : outputs) {
    if (output.pipeline && !output.pipeline->Finish(error)) return false;
  }
  for (Output& output : outputs) {
    if (!output.writer->Close(error)) return false;
  }
  return true;
}
