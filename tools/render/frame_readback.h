#pragma once
// Frames read back while the next ones are drawn. Mesa's software rasteriser draws a frame
// on its own threads, but reading the frame back is a copy on the thread that asks, and the
// frame after it cannot start until that copy is done: at 3840 x 2160 the two took turns,
// each idle half the time. Here the frames go into framebuffers of our own in turn. Once a
// frame is drawn, its framebuffer is handed to reader threads, each with a context that
// shares the textures and reads its band of rows, while the zoom draws the next frames into
// the others. Three framebuffers let the readers and the rasteriser each keep going while the
// other has a frame in hand.
//
// What the frames hold is what the window's framebuffer would hold, pixel for pixel:
//   - the frames are drawn with the clip origin at the upper left, as the driver draws into a
//     window (its rule for a pixel on a tile's very edge goes with that), and the readers turn
//     them back;
//   - a frame whose plane covers the window owns every pixel; one that leaves a band keeps the
//     band's pixels of the frame before, so that frame is first copied in;
//   - between frames the engine draws a point to make the driver take a texture upload; it
//     lands in a one-pixel framebuffer of its own, as the plane always covers the window's
//     centre where it would land.

#include <GL/gl.h>
#include <GL/glext.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32.h"

class FrameReadback {
 public:
  // A frame read back completely into the buffer it was handed with.
  struct Read {
    int index = -1;
    uint8_t* pixels = nullptr;
  };

  FrameReadback() = default;
  ~FrameReadback() { Close(); }
  FrameReadback(const FrameReadback&) = delete;
  FrameReadback& operator=(const FrameReadback&) = delete;

  // Frames of width x height on the current context (of the window `dc`), read by `readers`
  // threads (at least 1). False, with nothing made and the window's framebuffer bound, when
  // the driver lacks framebuffer, sync or clip control objects, inverted reads or shared
  // contexts.
  bool Open(HDC dc, int width, int height, int readers, std::string* why);
  // Stops the readers and deletes what Open made; frames still being read are waited for
  // and dropped (take them with Finish first).
  void Close();

  // The plane of the frame about to be drawn is at left..right x bottom..top (normalised
  // device coordinates): binds the framebuffer the frame goes into.
  void PlanePlaced(float left, float bottom, float right, float top);
  // Hands the drawn frame, number `index`, to the readers, who read it into `pixels`. Gives
  // back in *done a frame handed earlier once it is read (index -1: none yet).
  void Take(int index, uint8_t* pixels, Read* done);
  // The oldest frame still being read, once it is; false when there is none.
  bool Finish(Read* done);

  // Readers for a machine of that many processors (or --threads). Each read waits for the
  // rasteriser to let go of the frame, and the copy hides behind the next frames anyway: on
  // 15 processors one reader was quickest at 4K, three took 2-4 % longer.
  static int ReadersFor(int processors);

  static constexpr int kFrames = 3;  // framebuffers the frames go into in turn

 private:
  static constexpr int kPoints = kFrames;  // the points' one pixel

  struct Reader {
    HWND window = nullptr;
    HDC dc = nullptr;
    HGLRC context = nullptr;
    std::thread thread;
  };
  // Frame n is drawn into framebuffer n % kFrames, and its job is jobs[n % kFrames].
  struct Job {
    Read frame;
    GLsync fence = nullptr;
    int readersDone = 0;
  };
  struct Entry {
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DPROC framebufferTexture2D = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;
    PFNGLBLITFRAMEBUFFERPROC blitFramebuffer = nullptr;
    PFNGLFENCESYNCPROC fenceSync = nullptr;
    PFNGLCLIENTWAITSYNCPROC clientWaitSync = nullptr;
    PFNGLDELETESYNCPROC deleteSync = nullptr;
    PFNGLCLIPCONTROLPROC clipControl = nullptr;
    bool Load();
  };

  bool MakeTargets(std::string* why);
  bool StartReaders(int count, std::string* why);
  void Reading(int reader);
  // Waits until the oldest job is read and retires it.
  Read Retire();
  // The framebuffer the next frame goes into.
  int Drawing() const { return static_cast<int>(posted % kFrames); }

  Entry gl;
  int width = 0;
  int height = 0;
  HGLRC mainContext = nullptr;
  GLuint textures[kFrames + 1] = {};
  GLuint framebuffers[kFrames + 1] = {};  // on the main context
  bool bound = false;  // the next frame's framebuffer is bound for the frame being drawn

  std::vector<Reader> readers;
  std::mutex mutex;
  std::condition_variable changed;
  Job jobs[kFrames];
  uint64_t posted = 0;      // frames handed to the readers so far
  uint64_t retired = 0;     // of them, read and given back
  int readersReady = 0;     // started, with their context current or not
  bool readerFailed = false;
  bool stopping = false;
};
