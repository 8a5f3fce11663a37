#include "tools/render/frame_readback.h"

#include <pthread.h>

#include <algorithm>

#include "tools/render/offscreen_window.h"

namespace {

constexpr const char* kReaderClass = "ZoomscapeRenderReader";

template <typename F>
bool Get(F* entry, const char* name) {
  *entry = reinterpret_cast<F>(wglGetProcAddress(name));
  return *entry != nullptr;
}

// A window that is never shown, for a reader's context: a window's surface is current on
// one thread at a time.
HWND ReaderWindow() {
  static const bool registered = RegisterContextWindowClass(kReaderClass, DefWindowProc);
  if (!registered) return nullptr;
  return CreateWindowEx(0, kReaderClass, "zoomscape-render reader", WS_POPUP, 0, 0, 16, 16,
                        nullptr, nullptr, GetModuleHandle(nullptr), nullptr);
}

}  // namespace

bool FrameReadback::Entry::Load() {
  return Get(&genFramebuffers, "glGenFramebuffers") &&
         Get(&deleteFramebuffers, "glDeleteFramebuffers") &&
         Get(&bindFramebuffer, "glBindFramebuffer") &&
         Get(&framebufferTexture2D, "glFramebufferTexture2D") &&
         Get(&checkFramebufferStatus, "glCheckFramebufferStatus") &&
         Get(&blitFramebuffer, "glBlitFramebuffer") && Get(&fenceSync, "glFenceSync") &&
         Get(&clientWaitSync, "glClientWaitSync") && Get(&deleteSync, "glDeleteSync") &&
         Get(&clipControl, "glClipControl");
}

int FrameReadback::ReadersFor(int processors) { return std::clamp(processors / 16, 1, 4); }

bool FrameReadback::Open(HDC dc, int width_, int height_, int count, std::string* why) {
  Close();
  width = width_;
  height = height_;
  mainContext = wglGetCurrentContext();
  if (dc == nullptr || mainContext == nullptr) {
    *why = "no current context";
    return false;
  }
  // The entry points are those of the main context; on Mesa every context has the same.
  if (!gl.Load() || !HasExtension("GL_MESA_pack_invert")) {
    *why = "no framebuffer, sync or clip control objects, or no inverted reads";
    return false;
  }
  if (!MakeTargets(why) || !StartReaders(std::max(1, count), why)) {
    Close();
    return false;
  }
  return true;
}

// The frames' framebuffers, of the window's size and in the byte order the reads ask for
// (blue, green, red, alpha), and the points' pixel, cleared as a new window's framebuffer
// starts.
bool FrameReadback::MakeTargets(std::string* why) {
  glGetError();
  GLint previousTexture = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
  GLfloat clear[4];
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glGenTextures(kFrames + 1, textures);
  gl.genFramebuffers(kFrames + 1, framebuffers);
  bool complete = true;
  for (int i = 0; i <= kFrames; ++i) {
    const int w = i == kPoints ? 1 : width, h = i == kPoints ? 1 : height;
    glBindTexture(GL_TEXTURE_2D, textures[i]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    gl.bindFramebuffer(GL_FRAMEBUFFER, framebuffers[i]);
    gl.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textures[i], 0);
    complete = complete && gl.checkFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glClear(GL_COLOR_BUFFER_BIT);
  }
  glClearColor(clear[0], clear[1], clear[2], clear[3]);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previousTexture));
  gl.bindFramebuffer(GL_FRAMEBUFFER, framebuffers[kPoints]);
  // The driver keeps a window's framebuffer upside down against one of the program's own,
  // and its rule for a pixel on a triangle's very edge goes with that: with the clip origin
  // at the upper left, a frame is drawn into ours as into the window.
  gl.clipControl(GL_UPPER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
  if (!complete || glGetError() != GL_NO_ERROR) {
    *why = "no framebuffer of the window's size";
    return false;
  }
  glFinish();
  return true;
}

bool FrameReadback::StartReaders(int count, std::string* why) {
  readers.resize(count);
  for (Reader& reader : readers) {
    reader.window = ReaderWindow();
    reader.dc = reader.window != nullptr ? GetDC(reader.window) : nullptr;
    if (reader.dc == nullptr || !SetFramePixelFormat(reader.dc) ||
        (reader.context = wglCreateContext(reader.dc)) == nullptr ||
        !wglShareLists(mainContext, reader.context)) {
      *why = "no context that shares the frames";
      return false;
    }
  }
  for (int i = 0; i < count; ++i) readers[i].thread = std::thread([this, i] { Reading(i); });
  std::unique_lock<std::mutex> lock(mutex);
  changed.wait(lock, [&] { return readersReady == count; });
  if (readerFailed) *why = "a reader's context cannot be made current";
  return !readerFailed;
}

void FrameReadback::Close() {
  for (Read dropped; Finish(&dropped);) {
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    stopping = true;
  }
  changed.notify_all();
  for (Reader& reader : readers) {
    if (reader.thread.joinable()) reader.thread.join();
    if (reader.context != nullptr) wglDeleteContext(reader.context);
    if (reader.window != nullptr) DestroyWindow(reader.window);
  }
  readers.clear();
  stopping = readerFailed = false;
  readersReady = 0;
  if (framebuffers[0] != 0 && wglGetCurrentContext() == mainContext) {
    gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.clipControl(GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
    gl.deleteFramebuffers(kFrames + 1, framebuffers);
    glDeleteTextures(kFrames + 1, textures);
  }
  std::fill(std::begin(framebuffers), std::end(framebuffers), 0);
  std::fill(std::begin(textures), std::end(textures), 0);
  bound = false;
  posted = retired = 0;
}

void FrameReadback::PlanePlaced(float left, float bottom, float right, float top) {
  if (bound) return;
  const int drawing = Drawing();
  gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffers[drawing]);
  bound = true;
  // Pixel centres lie inside -1..1, so a plane reaching the edges leaves none undrawn.
  const bool covers = std::min(left, right) <= -1.0f && std::max(left, right) >= 1.0f &&
                      std::min(bottom, top) <= -1.0f && std::max(bottom, top) >= 1.0f;
  if (covers || posted == 0) return;
  // The band keeps the frame before: it is copied in first (the copy waits for that frame).
  gl.bindFramebuffer(GL_READ_FRAMEBUFFER, framebuffers[(drawing + kFrames - 1) % kFrames]);
  gl.blitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

void FrameReadback::Take(int index, uint8_t* pixels, Read* done) {
  // A frame that drew no plane is the frame before.
  if (!bound) PlanePlaced(0.0f, 0.0f, 0.0f, 0.0f);
  GLsync fence = gl.fenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  // Sent to the rasteriser now, not once the next frame has filled its queue.
  glFlush();
  {
    std::lock_guard<std::mutex> lock(mutex);
    jobs[Drawing()] = Job{Read{index, pixels}, fence, 0};
    posted += 1;
  }
  changed.notify_all();
  // The next frame goes into the framebuffer of the oldest frame in hand, once that is read.
  *done = posted - retired >= kFrames ? Retire() : Read{};
  gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffers[kPoints]);
  bound = false;
}

bool FrameReadback::Finish(Read* done) {
  if (retired == posted) return false;
  *done = Retire();
  return true;
}

FrameReadback::Read FrameReadback::Retire() {
  Job& job = jobs[retired % kFrames];
  {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return job.readersDone == static_cast<int>(readers.size()); });
  }
  gl.deleteSync(job.fence);
  retired += 1;
  return job.frame;
}

void FrameReadback::Reading(int index) {
  pthread_setname_np(pthread_self(), "frame-reader");
  Reader& reader = readers[index];
  const bool current = wglMakeCurrent(reader.dc, reader.context) != FALSE;
  GLuint own[kFrames] = {};
  if (current) {
    gl.genFramebuffers(kFrames, own);
    for (int i = 0; i < kFrames; ++i) {
      gl.bindFramebuffer(GL_READ_FRAMEBUFFER, own[i]);
      gl.framebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textures[i], 0);
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_INVERT_MESA, GL_TRUE);
  }
  const int count = static_cast<int>(readers.size());
  const int first = height * index / count, last = height * (index + 1) / count;
  std::unique_lock<std::mutex> lock(mutex);
  readersReady += 1;
  readerFailed = readerFailed || !current;
  changed.notify_all();
  for (uint64_t next = 0;; ++next) {
    changed.wait(lock, [&] { return stopping || posted > next; });
    if (stopping && posted <= next) break;
    const int target = static_cast<int>(next % kFrames);
    Job& job = jobs[target];
    const Job now = job;
    lock.unlock();
    if (current) {
      gl.clientWaitSync(now.fence, GL_SYNC_FLUSH_COMMANDS_BIT, GL_TIMEOUT_IGNORED);
      gl.bindFramebuffer(GL_READ_FRAMEBUFFER, own[target]);
      // The framebuffer's rows first..last are the frame's rows height - last.. turned over.
      glReadPixels(0, first, width, last - first, GL_BGRA, GL_UNSIGNED_BYTE,
                   now.frame.pixels + static_cast<size_t>(height - last) * width * 4);
    }
    lock.lock();
    job.readersDone += 1;
    changed.notify_all();
  }
  lock.unlock();
  if (current) {
    gl.deleteFramebuffers(kFrames, own);
    wglMakeCurrent(nullptr, nullptr);
  }
}
