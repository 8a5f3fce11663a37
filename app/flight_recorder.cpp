// Records the run's flight: a segment at every build, each cycle's focus and picture hash
// when the engine has finished the picture, and every change with the cycle and frame it
// took effect at. Each record is on disk as soon as it is written.
#include "app/flight_recorder.h"

#include <algorithm>
#include <cstdio>

#include "app/program.h"
#include "diag/log.h"
#include "flight/flight_file.h"
#include "image/pix16.h"

namespace {

// What the last record said was in force, to see what changed since.
struct InForce {
  uint32_t speed = 0;
  SteerMode steer = SteerMode::LINEAR;
  FilterMode filter = FilterMode::NEAREST;
  int width = 0;
  int height = 0;
};

struct Recorder {
  FlightWriter writer;
  bool recording = false;
  bool inSegment = false;
  bool stopped = false;  // the main loop's frames
  InForce last;
};

Recorder recorder;

// A failure in mid-run is told once, on the console and in the log; the run goes on.
void ReportFailure(const std::string& line) {
  console.Printf("%s \n", line.c_str());
  if (logFile) {
    std::fprintf(logFile, "%s \n", line.c_str());
    std::fflush(logFile);
  }
}

// Sizes the reader takes: a client area squeezed to nothing still counts as one pixel.
int Size(int pixels) { return std::clamp(pixels, 1, kFlightMaxSize); }

void Write(FlightEvent::Kind kind, int32_t a = 0, int32_t b = 0) {
  recorder.writer.Event({zoomer.cycles, zoomer.frame, kind, a, b});
}

void PictureFinished(uint32_t cycle) {
  if (!recorder.inSegment) return;
  recorder.writer.Cycle({cycle, picture.focusX, picture.focusY, PictureHash(picture)});
}

}  // namespace

bool StartFlightRecording(const std::string& path, std::string* error) {
  std::string failure;
  const bool opened = recorder.writer.Open(path, "zoomscape 2.0b", [&failure](const std::string& line) {
    if (!recorder.recording) {
      failure = line;
    } else {
      ReportFailure(line);
    }
  });
  if (!opened) {
    *error = failure;
    return false;
  }
  recorder.recording = true;
  recorder.inSegment = false;
  recorder.stopped = false;
  zoomer.window.pictureFinished = PictureFinished;
  return true;
}

void RecordSegment() {
  if (!recorder.recording) return;
  FlightSegment s;
  s.seed = picture.seed;
  s.pictureWidth = static_cast<int>(picture.width);
  s.pictureHeight = static_cast<int>(picture.height);
  s.windowWidth = Size(glwindow.width);
  s.windowHeight = Size(glwindow.height);
  s.speed = zoomer.speed;
  s.steer = zoomer.steer;
  s.filter = zoomer.filter;
  s.grown = zoomer.grownCycles;
  s.pace = zoomer.pace;
  recorder.writer.Segment(s);
  recorder.inSegment = true;
  recorder.last = {s.speed, s.steer, s.filter, s.windowWidth, s.windowHeight};
  // A segment starts with frames going; a build while paused is still paused.
  if (recorder.stopped) Write(FlightEvent::Kind::Pause);
}

void RecordBeforeFrame() {
  if (!recorder.recording || !recorder.inSegment) return;
  InForce& last = recorder.last;
  if (zoomer.speed != last.speed) {
    last.speed = zoomer.speed;
    Write(FlightEvent::Kind::Speed, static_cast<int32_t>(last.speed));
  }
  if (zoomer.steer != last.steer) {
    last.steer = zoomer.steer;
    Write(FlightEvent::Kind::Steer, static_cast<int32_t>(last.steer));
  }
  if (zoomer.filter != last.filter) {
    last.filter = zoomer.filter;
    Write(FlightEvent::Kind::Filter, static_cast<int32_t>(last.filter));
  }
  // A window without a client area (minimised) draws nothing and is not recorded.
  if (glwindow.width > 0 && glwindow.height > 0 &&
      (Size(glwindow.width) != last.width || Size(glwindow.height) != last.height)) {
    last.width = Size(glwindow.width);
    last.height = Size(glwindow.height);
    Write(FlightEvent::Kind::Window, last.width, last.height);
  }
}

void RecordFramesStopped() {
  if (!recorder.recording || recorder.stopped) return;
  recorder.stopped = true;
  if (recorder.inSegment) Write(FlightEvent::Kind::Pause);
}

void RecordFramesGoOn() {
  if (!recorder.recording || !recorder.stopped) return;
  recorder.stopped = false;
  if (recorder.inSegment) Write(FlightEvent::Kind::Resume);
}

void StopFlightRecording() {
  if (!recorder.recording) return;
  recorder.writer.Close();
  recorder.recording = false;
  recorder.inSegment = false;
  zoomer.window.pictureFinished = nullptr;
}
