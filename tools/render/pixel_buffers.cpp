/*
 * Reads frames into OpenGL pixel pack buffers that stay mapped while they exist, so the pixels
 * arrive in memory the program can read directly. Create fills two parallel lists, the buffers'
 * names and their mapped addresses, and Read uses a buffer's address to find its name. Each call
 * works on the current context, which must be the one the buffers were made on.
 */
#include "tools/render/pixel_buffers.h"

#include <GL/glext.h>

#include <algorithm>

#include "platform/win32.h"
#include "tools/render/offscreen_window.h"

namespace {

struct BufferCalls {
  PFNGLGENBUFFERSPROC gen = nullptr;
  PFNGLDELETEBUFFERSPROC remove = nullptr;
  PFNGLBINDBUFFERPROC bind = nullptr;
  PFNGLBUFFERSTORAGEPROC storage = nullptr;
  PFNGLMAPBUFFERRANGEPROC map = nullptr;
  PFNGLUNMAPBUFFERPROC unmap = nullptr;

  bool Found() const { return gen && remove && bind && storage && map && unmap; }
};

template <typename T>
void Find(const char* name, T* call) {
  *call = reinterpret_cast<T>(wglGetProcAddress(name));
}

const BufferCalls& Calls() {
  static const BufferCalls calls = [] {
    BufferCalls c;
    Find("glGenBuffers", &c.gen);
    Find("glDeleteBuffers", &c.remove);
    Find("glBindBuffer", &c.bind);
    Find("glBufferStorage", &c.storage);
    Find("glMapBufferRange", &c.map);
    Find("glUnmapBuffer", &c.unmap);
    return c;
  }();
  return calls;
}

// Version "4.5 ..." passes by number; "3.1 ..." needs the extension. Calls comes last, as its
// lookup is made once and kept, so a context has answered by then.
bool Offered() {
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  int major = 0, minor = 0;
  const bool recent = version != nullptr && std::sscanf(version, "%d.%d", &major, &minor) == 2 &&
                      (major > 4 || (major == 4 && minor >= 4));
  return (recent || HasExtension("GL_ARB_buffer_storage")) && Calls().Found();
}

}  // namespace

bool PixelBuffers::Create(int count, size_t bytes) {
  Destroy();
  if (count <= 0 || bytes == 0 || !Offered()) return false;
  const BufferCalls& gl = Calls();
  const GLbitfield flags = GL_MAP_READ_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;
  names.resize(static_cast<size_t>(count));
  gl.gen(count, names.data());
  for (GLuint name : names) {
    gl.bind(GL_PIXEL_PACK_BUFFER, name);
    // The client storage bit is a hint for the allocation only; glMapBufferRange rejects it, so it
    // stays out of `flags`.
    gl.storage(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr,
               flags | GL_CLIENT_STORAGE_BIT);
    void* mapped = glGetError() == GL_NO_ERROR
                       ? gl.map(GL_PIXEL_PACK_BUFFER, 0, static_cast<GLsizeiptr>(bytes), flags)
                       : nullptr;
    // If the second of three fails, memory holds one entry and names three, and the size check
    // below undoes it all.
    if (mapped == nullptr) break;
    memory.push_back(static_cast<uint8_t*>(mapped));
  }
  gl.bind(GL_PIXEL_PACK_BUFFER, 0);
  if (memory.size() != names.size()) {
    Destroy();
    return false;
  }
  return true;
}

void PixelBuffers::Destroy() {
  if (names.empty()) return;
  const BufferCalls& gl = Calls();
  // After a partial Create only the leading names are mapped, but all are deleted.
  for (size_t i = 0; i < memory.size(); ++i) {
    gl.bind(GL_PIXEL_PACK_BUFFER, names[i]);
    gl.unmap(GL_PIXEL_PACK_BUFFER);
  }
  gl.bind(GL_PIXEL_PACK_BUFFER, 0);
  gl.remove(static_cast<GLsizei>(names.size()), names.data());
  names.clear();
  memory.clear();
}

// `pixels` must be the exact start of a mapping; another pointer reads nothing. The pixels are
// complete only once the GL has finished the read.
void PixelBuffers::Read(const uint8_t* pixels, int width, int height) const {
  const auto found = std::find(memory.begin(), memory.end(), pixels);
  if (found == memory.end()) return;
  const BufferCalls& gl = Calls();
  gl.bind(GL_PIXEL_PACK_BUFFER, names[static_cast<size_t>(found - memory.begin())]);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // With a pack buffer bound, the null pointer means offset 0 in it.
  glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
  // Left bound, it would turn a later read's memory address into an offset.
  gl.bind(GL_PIXEL_PACK_BUFFER, 0);
}
