#include "tools/render/zoom_mode.h"

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "image/pix16.h"
#include "tools/render/frame_pipeline.h"
#include "tools/render/png_out.h"
#include "tools/render/y4m_frame.h"
#include "platform/win32.h"
#include "zoom/autopilot.h"
#include "zoom/zoomer.h"

namespace {

using Clock = std::chrono::steady_clock;

// A window of the platform layer on SDL's offscreen video driver: a real OpenGL context
// and a framebuffer of the client size, with no display server. Single-buffered, with
// alpha bits so that reading frames back is exact.
class OffscreenWindow {
 public:
  OffscreenWindow() = default;
  ~OffscreenWindow() { Close(); }
  OffscreenWindow(const OffscreenWindow&) = delete;
  OffscreenWindow& operator=(const OffscreenWindow&) = delete;

  bool Open(int width, int height, std::string* error) {
    // Drawn off screen whatever display the environment names.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // The window keeps Mesa's software rasteriser to two threads; rendering as fast as it
    // can, the renderer wants one per processor, which is that driver's own choice.
    setenv("LP_NUM_THREADS", std::to_string(std::max(1u, std::thread::hardware_concurrency())).c_str(), 0);
    WNDCLASSEX windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_OWNDC;
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = GetModuleHandle(nullptr);
    windowClass.lpszClassName = kClassName;
    registered = RegisterClassEx(&windowClass) != 0;
    if (!registered) {
      *error = "cannot register the off-screen window class";
      return false;
    }
    opening = this;
    hWnd = CreateWindowEx(0, kClassName, "zoomscape-render", WS_POPUP | WS_VISIBLE, 0, 0, width,
                          height, nullptr, nullptr, GetModuleHandle(nullptr), nullptr);
    opening = nullptr;
    if (hWnd == nullptr || context == nullptr) {
      *error = std::string("no off-screen OpenGL context: ") + (hWnd ? failure : "no window");
      return false;
    }
    return true;
  }

  // The engine's textures must be gone before this: they belong to the context.
  void Close() {
    if (context != nullptr) {
      wglMakeCurrent(nullptr, nullptr);
      wglDeleteContext(context);
      context = nullptr;
    }
    if (hWnd != nullptr) DestroyWindow(hWnd);
    hWnd = nullptr;
    hDC = nullptr;
    if (registered) UnregisterClass(kClassName, GetModuleHandle(nullptr));
    registered = false;
  }

  HWND hWnd = nullptr;
  HDC hDC = nullptr;

 private:
  static constexpr const char* kClassName = "ZoomscapeRender";

  // The context is made while the window is being created, as the program's window does.
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE && opening != nullptr) opening->MakeContext(window);
    return DefWindowProc(window, message, wParam, lParam);
  }

  void MakeContext(HWND window) {
    hDC = GetDC(window);
    PIXELFORMATDESCRIPTOR request{};
    request.nSize = sizeof request;
    request.nVersion = 1;
    request.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
    request.iPixelType = PFD_TYPE_RGBA;
    request.cColorBits = 32;
    request.cAlphaBits = 8;
    request.iLayerType = PFD_MAIN_PLANE;
    const int format = ChoosePixelFormat(hDC, &request);
    if (format == 0 || !SetPixelFormat(hDC, format, &request)) {
      failure = "no pixel format";
      return;
    }
    HGLRC made = wglCreateContext(hDC);
    if (made == nullptr || !wglMakeCurrent(hDC, made)) {
      failure = "the context cannot be made current";
      if (made != nullptr) wglDeleteContext(made);
      return;
    }
    context = made;
  }

  static inline OffscreenWindow* opening = nullptr;
  HGLRC context = nullptr;
  const char* failure = "";
  bool registered = false;
};

bool ParseInt(const char* text, long low, long high, int* value) {
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text, &end, 10);
  if (errno != 0 || *end != '\0' || v < low || v > high) return false;
  *value = static_cast<int>(v);
  return true;
}

// "AxB" or "A,B": two integers around one separator character.
bool ParsePair(const char* text, char separator, long low, long high, int* a, int* b) {
  if (text == nullptr) return false;
  const char* split = std::strchr(text, separator);
  if (split == nullptr) return false;
  const std::string first(text, split);
  return ParseInt(first.c_str(), low, high, a) && ParseInt(split + 1, low, high, b);
}

void PictureSize(int detail, int* width, int* height) {
  switch (detail) {
    case 1: *width = 1024; *height = 768; break;
    case 2: *width = 1280; *height = 1024; break;
    default: *width = 768; *height = 512; break;
  }
}

bool HasExtension(const char* name) {
  const char* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  if (all == nullptr) return false;
  const size_t length = std::strlen(name);
  for (const char* p = all; (p = std::strstr(p, name)) != nullptr; p += length) {
    const bool starts = p == all || p[-1] == ' ';
    const bool ends = p[length] == '\0' || p[length] == ' ';
    if (starts && ends) return true;
  }
  return false;
}

// The fixed state the window's set-up gives the zoom, and the per-frame state of the main
// loop: nothing but texturing, back faces culled, identity matrices over the whole surface.
void SetDrawingState(int width, int height) {
  const GLenum off[] = {GL_ALPHA_TEST, GL_BLEND, GL_DEPTH_TEST, GL_DITHER, GL_FOG,
                        GL_LIGHTING, GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_TEXTURE_1D};
  for (GLenum capability : off) glDisable(capability);
  glFrontFace(GL_CCW);
  glCullFace(GL_BACK);
  glEnable(GL_CULL_FACE);
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(GL_TEXTURE_2D);
}

// Frames go out as numbered PNG files, as a YUV4MPEG2 stream, both, or nowhere (to measure).
// Each frame is read back once, in the framebuffer's own byte order (blue, green, red and a
// fourth byte: the driver's fastest read, a plain copy on Mesa), straight into a buffer of
// a pipeline whose workers encode and write it while the next frames render: PNG files on
// several workers in any order, the stream on up to three that write in frame order.
class FrameSink {
 public:
  FrameSink(const ZoomModeOptions& options) : options(options) {}
  ~FrameSink() {
    png.reset();
    y4m.reset();  // its worker writes to the stream until the queue is empty
    if (stream != nullptr && stream != stdout) std::fclose(stream);
  }

  bool Open(std::string* error) {
    const int w = options.windowWidth, h = options.windowHeight;
    const size_t frameBytes = static_cast<size_t>(w) * h * 4;
    if (!options.framesDir.empty()) {
      std::error_code code;
      std::filesystem::create_directories(options.framesDir, code);
      if (!std::filesystem::is_directory(options.framesDir)) {
        *error = "cannot make the frames directory " + options.framesDir;
        return false;
      }
      png = std::make_unique<FramePipeline>(frameBytes, FramePipeline::WorkersForMachine(),
                                            [this](int index, const uint8_t* pixels,
                                                   std::string* e) { return WritePng(index, pixels, e); });
    }
    if (!options.y4mFile.empty()) {
      stream = options.y4mFile == "-" ? stdout : std::fopen(options.y4mFile.c_str(), "wb");
      if (stream == nullptr) {
        *error = "cannot open " + options.y4mFile + ": " + std::strerror(errno);
        return false;
      }
      // Whole frames go out in one write each, through a buffer that holds several.
      std::setvbuf(stream, nullptr, _IOFBF, 4 * Yuv420Bytes(w, h));
      std::fprintf(stream, "YUV4MPEG2 W%d H%d F60:1 Ip A1:1 C420jpeg\n", w, h);
      const int workers = std::min(3, FramePipeline::WorkersForMachine());
      y4m = std::make_unique<FramePipeline>(frameBytes, workers,
                                            [this](int index, const uint8_t* pixels,
                                                   std::string* e) { return WriteY4m(index, pixels, e); });
    }
    return true;
  }

  // Reads the finished frame back and queues it; false with *error once an output failed.
  bool Take(int index, std::string* error) {
    const int w = options.windowWidth, h = options.windowHeight;
    if (!png && !y4m) return true;
    FramePipeline* first = png ? png.get() : y4m.get();
    uint8_t* pixels = first->Buffer();
    if (pixels == nullptr) return first->Submit(index, error);  // an earlier frame failed
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    if (png && y4m) {
      // Both outputs: the stream's worker gets a copy, as the two free their buffers apart.
      uint8_t* copy = y4m->Buffer();
      if (copy == nullptr) return y4m->Submit(index, error);
      std::memcpy(copy, pixels, static_cast<size_t>(w) * h * 4);
      if (!y4m->Submit(index, error)) return false;
    }
    return first->Submit(index, error);
  }

  bool Close(std::string* error) {
    if (png && !png->Finish(error)) return false;
    if (y4m && !y4m->Finish(error)) return false;
    if (stream == nullptr) return true;
    const bool ok = std::fflush(stream) == 0 && !std::ferror(stream);
    if (!ok) *error = "cannot write " + options.y4mFile;
    return ok;
  }

 private:
  bool WritePng(int index, const uint8_t* pixels, std::string* error) const {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%05d.png", index);
    const std::string path = (std::filesystem::path(options.framesDir) / name).string();
    return WritePngBgraBottomUp(path, options.windowWidth, options.windowHeight, pixels, error);
  }

  // The stream's workers convert side by side, each into planes of its own, and then write
  // strictly in frame order: a worker waits for the frame before its own to be out.
  bool WriteY4m(int index, const uint8_t* pixels, std::string* error) {
    thread_local std::vector<uint8_t> planes;
    planes.resize(Yuv420Bytes(options.windowWidth, options.windowHeight));
    BgraToYuv420(pixels, options.windowWidth, options.windowHeight, planes.data());
    std::unique_lock<std::mutex> lock(streamMutex);
    streamTurn.wait(lock, [&] { return nextStreamFrame == index || !streamError.empty(); });
    if (streamError.empty() &&
        (std::fputs("FRAME\n", stream) < 0 ||
         std::fwrite(planes.data(), 1, planes.size(), stream) != planes.size())) {
      streamError = "cannot write " + options.y4mFile;
    }
    nextStreamFrame += 1;
    streamTurn.notify_all();
    if (!streamError.empty()) *error = streamError;
    return streamError.empty();
  }

  const ZoomModeOptions& options;
  FILE* stream = nullptr;
  std::mutex streamMutex;
  std::condition_variable streamTurn;
  int nextStreamFrame = 0;
  std::string streamError;
  std::unique_ptr<FramePipeline> png;
  std::unique_ptr<FramePipeline> y4m;
};

class Progress {
 public:
  Progress(bool quiet, int total) : quiet(quiet), total(total), start(Clock::now()) {}

  void Update(int done) {
    const Clock::time_point now = Clock::now();
    if (quiet || (done != total && now - shown < std::chrono::milliseconds(250))) return;
    shown = now;
    std::fprintf(stderr, "\rzoomscape-render: %d/%d frames, %.1f fps", done, total, Rate(done));
    if (done == total) std::fputc('\n', stderr);
  }

  double Rate(int done) const {
    const double s = std::chrono::duration<double>(Clock::now() - start).count();
    return s > 0 ? done / s : 0.0;
  }

 private:
  bool quiet;
  int total;
  Clock::time_point start;
  Clock::time_point shown{};
};

int Fail(const std::string& message) {
  std::fprintf(stderr, "zoomscape-render: %s\n", message.c_str());
  return 1;
}

int Refuse(const std::string& message) {
  std::fprintf(stderr, "zoomscape-render: %s\n", message.c_str());
  return 2;
}

}  // namespace

ZoomOption TakeZoomOption(int argc, char** argv, int* i, ZoomModeOptions* options,
                          std::string* error) {
  const std::string name = argv[*i];
  if (name == "--autopilot") {
    options->autopilot = true;
    ++*i;
    return ZoomOption::Taken;
  }
  static const char* const withValue[] = {"--frames", "--window", "--cursor", "--path",
                                          "--speed", "--steer", "--filter", "--frames-dir",
                                          "--y4m"};
  bool known = false;
  for (const char* option : withValue) known = known || name == option;
  if (!known) return ZoomOption::NotMine;
  if (*i + 1 >= argc) {
    *error = name + " needs a value";
    return ZoomOption::Bad;
  }
  const char* value = argv[*i + 1];
  *i += 2;
  bool ok = true;
  if (name == "--frames") {
    ok = ParseInt(value, 1, 100000000, &options->frames);
  } else if (name == "--window") {
    ok = ParsePair(value, 'x', 16, 8192, &options->windowWidth, &options->windowHeight);
  } else if (name == "--cursor") {
    ok = ParsePair(value, ',', -100000, 100000, &options->cursorX, &options->cursorY);
    options->cursorGiven = ok;
  } else if (name == "--path") {
    options->pathFile = value;
  } else if (name == "--speed") {
    int speed = 0;
    ok = ParseInt(value, 1, 4, &speed);
    options->speed = static_cast<uint32_t>(speed);
  } else if (name == "--steer") {
    ok = std::strcmp(value, "linear") == 0 || std::strcmp(value, "curved") == 0;
    options->steer = std::strcmp(value, "curved") == 0 ? SteerMode::CURVED : SteerMode::LINEAR;
  } else if (name == "--filter") {
    ok = std::strcmp(value, "nearest") == 0 || std::strcmp(value, "linear") == 0;
    options->filter =
        std::strcmp(value, "linear") == 0 ? FilterMode::LINEAR : FilterMode::NEAREST;
  } else if (name == "--frames-dir") {
    options->framesDir = value;
    ok = *value != '\0';
  } else if (name == "--y4m") {
    options->y4mFile = value;
    ok = *value != '\0';
  }
  if (!ok) {
    *error = "bad value for " + name + ": " + value;
    return ZoomOption::Bad;
  }
  return ZoomOption::Taken;
}

bool CheckZoomOptions(const ZoomModeOptions& options, std::string* error) {
  if (options.frames <= 0) {
    *error = "--frames must be given for the zoom options";
    return false;
  }
  if (options.autopilot && (options.cursorGiven || !options.pathFile.empty())) {
    *error = "--autopilot cannot be used with --cursor or --path";
    return false;
  }
  if (options.cursorGiven && !options.pathFile.empty()) {
    *error = "--cursor and --path cannot be used together";
    return false;
  }
  if (options.framesDir.empty() && options.y4mFile.empty()) {
    *error = "nothing would be written: give --frames-dir or --y4m (see --help)";
    return false;
  }
  return true;
}

bool ReadCursorPath(const std::string& file, std::vector<std::pair<int, int>>* path,
                    std::string* error) {
  std::ifstream in(file);
  if (!in) {
    *error = "cannot read " + file;
    return false;
  }
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    std::istringstream words(line);
    int x = 0, y = 0;
    std::string rest;
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    if (!(words >> x >> y) || (words >> rest)) {
      *error = file + ":" + std::to_string(number) + ": expected \"X Y\"";
      return false;
    }
    path->emplace_back(x, y);
  }
  if (path->empty()) {
    *error = file + " holds no cursor position";
    return false;
  }
  return true;
}

int RunZoomMode(const ZoomModeOptions& options) {
  std::string error;
  std::vector<std::pair<int, int>> path;
  if (!options.pathFile.empty() && !ReadCursorPath(options.pathFile, &path, &error)) {
    return Refuse(error);
  }
  uint32_t seed = options.seed;
  if (!options.seedGiven) {
    seed = static_cast<uint32_t>(std::time(nullptr));
    // Standard output may carry the stream, so the seed goes beside the progress.
    if (!options.quiet) std::fprintf(stderr, "zoomscape-render: seed %u\n", seed);
  }
  const int w = options.windowWidth, h = options.windowHeight;
  OffscreenWindow window;
  if (!window.Open(w, h, &error)) return Fail(error);
  if (!HasExtension("GL_EXT_packed_pixels")) return Fail("GL_EXT_packed_pixels not supported");
  SetDrawingState(w, h);

  auto picture = std::make_unique<Pix16>();
  picture->seed = seed;
  auto zoomer = std::make_unique<Zoomer>();
  zoomer->SetImage(picture.get());
  int pictureWidth = 0, pictureHeight = 0;
  PictureSize(options.detail, &pictureWidth, &pictureHeight);
  if (!zoomer->Create(w, h, pictureWidth, pictureHeight)) return Fail("Zoomer::Create() failure");
  zoomer->SetSpeed(options.speed);
  zoomer->SetSteer(options.steer);
  zoomer->SetSync(SyncMode::NONE);
  zoomer->SetFilter(options.filter);

  FrameSink sink(options);
  if (!sink.Open(&error)) return Fail(error);
  Progress progress(options.quiet, options.frames);

  int written = 0;
  bool failed = false;
  zoomer->window.width = w;
  zoomer->window.height = h;
  zoomer->window.hWnd = window.hWnd;
  zoomer->window.hDC = window.hDC;
  zoomer->window.cursorHeld = true;
  Autopilot autopilot;
  zoomer->window.presented = [&] {
    if (failed || written >= options.frames) return;
    if (!sink.Take(written, &error)) {
      failed = true;
      return;
    }
    ++written;
    progress.Update(written);
  };
  while (written < options.frames && !failed) {
    if (zoomer->stripRow == 0) {
      // As in the window, the first cycles of a build zoom into the centre.
      POINT cursor{w / 2, h / 2};
      if (zoomer->cycles >= 3) {
        if (!path.empty()) {
          const size_t index = std::min<size_t>(zoomer->cycles - 3, path.size() - 1);
          cursor = {path[index].first, path[index].second};
        } else if (options.cursorGiven) {
          cursor = {options.cursorX, options.cursorY};
        }
      }
      zoomer->window.heldCursor = cursor;
      zoomer->window.autopilot = options.autopilot && zoomer->cycles >= 3 ? &autopilot : nullptr;
    }
    zoomer->Frame();
  }
  zoomer->window.presented = nullptr;
  zoomer->window.autopilot = nullptr;
  zoomer->Destroy();
  if (failed || !sink.Close(&error)) return Fail(error);
  return 0;
}

const char* ZoomModeUsage() {
  return "  --frames N          render N frames of the zoom instead of a still picture\n"
         "  --window WxH        client area of the zoom (default 640x480)\n"
         "  --cursor X,Y        cursor in client pixels (default the centre)\n"
         "  --path FILE         one \"X Y\" cursor line per cycle, after the first three\n"
         "  --speed 1..4        zoom speed (default 2)\n"
         "  --steer linear|curved\n"
         "  --filter nearest|linear\n"
         "  --frames-dir DIR    write DIR/frame-00000.png, ...\n"
         "  --y4m FILE          write a YUV4MPEG2 stream, - for standard output\n"
         "  --autopilot         the autopilot steers toward the picture's detail,\n"
         "                      after the first three cycles\n";
}
