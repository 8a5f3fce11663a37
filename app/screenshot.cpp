// Screenshots. A frame is read back by drawing the plane once more, as it was presented,
// into the buffer the frames are drawn to, without presenting it: the driver may have left
// anything in that buffer after the swap, and the screen keeps showing the frame. The
// whole picture is converted from the HSV picture that the drawn textures were made from.

#include "app/screenshot.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/program.h"
#include "app/shell.h"
#include "image/png_out.h"
#include "image/rgb_picture.h"

namespace {

// Files a second can hold; more would only come from a program gone wrong.
constexpr int kMostPerSecond = 9999;

struct Shot {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
};

// The frame as OpenGL reads it back fastest: blue, green, red and a fourth byte, rows from
// the bottom up.
bool ReadFrame(Shot* shot, std::string* error) {
  if (!HasCurrentContext() || !zoomer.Built()) {
    *error = "no frame on screen";
    return false;
  }
  // A build not yet drawn (a display or detail change while paused) has only its new plane;
  // the screen still shows a frame of the picture before, which is gone.
  if (!zoomer.FrameShown()) {
    *error = "no frame of this picture has been shown yet";
    return false;
  }
  shot->width = glwindow.width;
  shot->height = glwindow.height;
  if (shot->width <= 0 || shot->height <= 0) {
    *error = "the window shows nothing";
    return false;
  }
  glGetError();
  SetFrameView(shot->width, shot->height);
  glEnable(GL_TEXTURE_2D);
  // The plane still has the corners of the last frame drawn: they move on only in the next.
  zoomer.plane.Draw();
  GLint drawn = GL_BACK;
  glGetIntegerv(GL_DRAW_BUFFER, &drawn);
  glReadBuffer(static_cast<GLenum>(drawn));
  shot->pixels.resize(static_cast<size_t>(shot->width) * shot->height * 4);
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glPixelStorei(GL_PACK_SKIP_ROWS, 0);
  glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
  glReadPixels(0, 0, shot->width, shot->height, GL_BGRA, GL_UNSIGNED_BYTE, shot->pixels.data());
  glPopClientAttrib();
  if (glGetError() != GL_NO_ERROR) {
    *error = "the frame cannot be read back";
    return false;
  }
  return true;
}

// The picture as 8-bit RGB, rows from the top.
bool ReadPicture(Shot* shot, std::string* error) {
  const uint16_t* shown = zoomer.ShownPicture();
  if (shown == nullptr) {
    *error = "no picture on screen";
    return false;
  }
  shot->width = static_cast<int>(picture.width);
  shot->height = static_cast<int>(picture.height);
  shot->pixels = HsvPictureRgb(shown, picture.width, picture.height, picture.colorTable);
  return true;
}

bool WriteShot(ShotKind kind, const Shot& shot, std::string* path, std::string* error) {
  if (!MakeShotFolder(shell.filePaths)) {
    *error = "cannot write " + shell.filePaths.shots + "/: " + std::strerror(errno);
    return false;
  }
  if (!ReserveShotFile(shell.filePaths, std::time(nullptr), path, error)) return false;
  const bool written =
      kind == ShotKind::Frame
          ? WritePngBgraBottomUp(*path, shot.width, shot.height, shot.pixels.data(), error)
          : WritePngRgb(*path, shot.width, shot.height, shot.pixels.data(), error);
  // The claimed name goes again with the failed shot; nothing is left behind.
  if (!written) unlink(path->c_str());
  return written;
}

}  // namespace

std::string ShotName(const std::tm& local, int number) {
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::string name = std::string("zoomscape-") + stamp;
  // Appended piece by piece: GCC 12 warns (-Wrestrict, wrongly) about "-" + std::string.
  if (number >= 2) {
    name += '-';
    name += std::to_string(number);
  }
  return name + ".png";
}

bool ReserveShotFile(const FilePaths& paths, std::time_t when, std::string* path,
                     std::string* error) {
  std::tm local{};
  if (localtime_r(&when, &local) == nullptr) {
    *error = "cannot write a screenshot: no local time";
    return false;
  }
  for (int number = 1; number <= kMostPerSecond; ++number) {
    *path = ShotPath(paths, ShotName(local, number));
    const int fd = open(path->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      close(fd);
      return true;
    }
    if (errno != EEXIST) {
      *error = "cannot write " + *path + ": " + std::strerror(errno);
      return false;
    }
  }
  *error = "cannot write " + *path + ": every name of that second is taken";
  return false;
}

bool TakeScreenshot(ShotKind kind, std::string* pathOrReason) {
  Shot shot;
  std::string path, error;
  const bool read = kind == ShotKind::Frame ? ReadFrame(&shot, &error) : ReadPicture(&shot, &error);
  const bool written = read && WriteShot(kind, shot, &path, &error);
  if (pathOrReason != nullptr) *pathOrReason = written ? path : error;
  if (written) {
    console.Printf("screenshot %s, %s %dx%d \n", path.c_str(),
                   kind == ShotKind::Frame ? "the frame" : "the whole picture", shot.width,
                   shot.height);
  } else {
    console.Printf("screenshot not written: %s \n", error.c_str());
  }
  // No frame ran while the shot was read and written.
  zoomer.BreakTiming();
  return written;
}
