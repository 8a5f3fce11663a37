// Records the run's flight: a segment at every build, each cycle's focus and picture hash
// when the engine has finished the picture, and every change with the cycle and frame it
// took effect at. Each record goes to the file at once, on a thread of its own that the zoom
// never waits for (app/flight_queue.h).
#include "app/flight_recorder.h"

#include <algorithm>
#include <cstdio>

#include "app/flight_queue.h"
#include "app/program.h"
#include "diag/log.h"
#include "flight/flight_changes.h"
#include "flight/flight_file.h"
#include "image/pix16.h"
#include "zoomscape_version.h"

namespace {

// What the last record said was in force, to see what changed since.

struct Recorder {
  FlightWriter writer;
  FlightQueue file;  // the writer's lines, written on a thread of their own
  std::string path;
  bool recording = false;
  bool inSegment = false;
  bool stopped = false;  // the main loop's frames
  FlightInForce last;
};

Recorder recorder;

// The longest the end of a run waits for the flight's last lines to be written.
constexpr double kFinishSeconds = 2.0;

// A failure in mid-run is told once, on the console and in the log; the run goes on.
void ReportFailure(const std::string& line) {
  console.Printf("%s \n", line.c_str());
  if (logFile) {
    std::fprintf(logFile, "%s \n", line.c_str());
    std::fflush(logFile);
  }
}

// Sizes the reader takes: a client area squeezed to nothing still counts as one pixel.
int Size(int pixels) { return FlightSize(pixels); }

void Write(FlightEvent::Kind kind, int32_t a = 0, int32_t b = 0) {
  recorder.writer.Event({zoomer.cycles, zoomer.frame, kind, a, b});
}

// A failure of the file (an opening that came back late, or a write), told once, when the
// main thread next records.
void ReportFileFailure() {
  const std::string failure = recorder.file.TakeFailure();
  if (!failure.empty()) ReportFailure("flight file " + recorder.path + " " + failure);
}

void PictureFinished(uint32_t cycle) {
  if (!recorder.inSegment) return;
  recorder.writer.Cycle({cycle, picture.focusX, picture.focusY, PictureHash(picture)});
  ReportFileFailure();
}

}  // namespace

bool StartFlightRecording(const std::string& path, std::string* error) {
  std::string why;
  if (!recorder.file.Open(path, &why)) {
    *error = "flight file " + path + " cannot be opened: " + why;
    return false;
  }
  recorder.path = path;
  recorder.writer.Open([](const std::string& line) { recorder.file.Put(line); }, "zoomscape " ZOOMSCAPE_VERSION);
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
  // The first build: the run records, and the file is written from now on.
  recorder.file.Begin();
  recorder.writer.Segment(s);
  recorder.inSegment = true;
  recorder.last = {s.speed, s.steer, s.filter, s.windowWidth, s.windowHeight};
  // A segment starts with frames going; a build while paused is still paused.
  if (recorder.stopped) Write(FlightEvent::Kind::Pause);
}

void RecordBeforeFrame() {
  if (!recorder.recording || !recorder.inSegment) return;
  // A window without a client area (minimised) draws nothing and is not recorded.
  const bool drawn = glwindow.width > 0 && glwindow.height > 0;
  const FlightInForce now{zoomer.speed, zoomer.steer, zoomer.filter, drawn ? Size(glwindow.width) : 0,
                          drawn ? Size(glwindow.height) : 0};
  RecordChanges(&recorder.last, now, [](FlightEvent::Kind kind, int32_t a, int32_t b) { Write(kind, a, b); });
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
  // A file that takes no more must not hold the end of the run (a SIGTERM's, say).
  recorder.file.Finish(kFinishSeconds);
  ReportFileFailure();
  const size_t dropped = recorder.file.Dropped();
  if (dropped > 0 && recorder.file.StillOpening()) {
    ReportFailure("flight file " + recorder.path + " was still being opened when the run ended: " +
                  std::to_string(dropped) + " records not written");
  } else if (dropped > 0) {
    ReportFailure("flight file " + recorder.path + ": " + std::to_string(dropped) +
                  " records not written, the file took them too slowly; the flight ends before them");
  }
  recorder.recording = false;
  recorder.inSegment = false;
  zoomer.window.pictureFinished = nullptr;
}
