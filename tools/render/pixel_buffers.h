#pragma once
// Frames read back into pixel buffer objects that stay mapped for the whole run. A read
// into one returns at once: the driver copies the frame with its own threads while the
// next frame is drawn, and the frame writers read the mapped memory itself, so the drawing
// thread neither copies the frame nor touches fresh pages for it. Needs the context's
// buffer storage (OpenGL 4.4 or GL_ARB_buffer_storage); without it nothing is made and the
// caller reads into memory of its own.

#include <GL/gl.h>

#include <cstddef>
#include <cstdint>
#include <vector>

class PixelBuffers {
 public:
  PixelBuffers() = default;
  ~PixelBuffers() { Destroy(); }
  PixelBuffers(const PixelBuffers&) = delete;
  PixelBuffers& operator=(const PixelBuffers&) = delete;

  // `count` buffers of `bytes` each on the current context; false, with none made, where
  // it cannot.
  bool Create(int count, size_t bytes);
  // Needs the context that made them; harmless when none were made.
  void Destroy();
  // The mapped memory of each buffer.
  const std::vector<uint8_t*>& Memory() const { return memory; }
  // Starts reading the framebuffer's width x height pixels (blue, green, red, a fourth
  // byte; rows from the bottom) into the buffer whose memory is `pixels`. They are there
  // once the commands before the next glFinish are done.
  void Read(const uint8_t* pixels, int width, int height) const;

 private:
  std::vector<GLuint> names;
  std::vector<uint8_t*> memory;
};
