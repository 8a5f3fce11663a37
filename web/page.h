#pragma once
// The web page's shell: one zoom engine on the page's canvas, steered by the pointer (or a
// finger), by the autopilot while nobody steers, or by a flight being replayed. Like the
// window program it handles what the user did between frames, then runs one call of the
// engine's frame; the browser paces the frames.

#include <cstdint>
#include <string>

#include "flight/flight_file.h"
#include "flight/flight_player.h"
#include "image/pix16.h"
#include "zoom/autopilot.h"
#include "zoom/zoomer.h"

// What the user asked for since the last frame; the input callbacks only fill this in.
struct PageRequests {
  int speedSteps = 0;
  bool togglePause = false;
  bool step = false;
  bool toggleAutopilot = false;
  bool frameShot = false;
  int resizedWidth = 0;  // drawing-buffer pixels, 0 for no resize
  int resizedHeight = 0;
};

// The page's whole state: one of each, for the life of the page.
struct Page {
  Pix16 picture;
  Zoomer zoomer;
  Autopilot autopilot;
  PageRequests requests;

  int width = 0;  // the canvas's drawing buffer
  int height = 0;
  // The canvas size the running build's picture was chosen for: another size asks for a
  // build of its own at the next cycle start (a replay keeps its recorded picture).
  int builtForWidth = 0;
  int builtForHeight = 0;
  bool paused = false;
  bool autopilotOn = true;
  double lastSteered = -1e9;  // page clock (ms) of the last pointer move

  // The flight being replayed; its segments are played one after the other.
  Flight replay;
  size_t replaySegment = 0;
  FlightPlayer player;
  std::string replayName;  // "the link" or the file's name, for the messages
};

extern Page page;

// The notice line at the foot of the page (a few seconds), and the line that stays until
// the next one for something that went wrong.
void ShowNotice(const std::string& text);
void ShowProblem(const std::string& text);

// Input (page_input.cpp).
void ListenToInput();
// Steering for the cycle about to start: the first cycles of a build zoom into the centre,
// then the autopilot while nobody steers, else the pointer.
void SteerNextCycle();

// Flights (page_flight.cpp).
bool StartRecording();
void RecordSegment();
void RecordBeforeFrame();
void RecordPause(bool stopped);
// A flight handed in by the page's script (a dropped file, a link), played from its start;
// bad input gets its one line and the zoom goes on as a fresh flight.
void TakeOfferedFlight();
// Between frames while a flight plays: its changes, its next segment, its end.
void FollowReplay();

// Builds the engine anew for the canvas, with a new start picture of this seed, and starts
// a fresh flight. False after the problem line when the engine cannot be built.
bool BuildFresh(uint32_t seed);
// At a cycle start, when the canvas has changed its size since the build and calls for
// another picture: a new build for it, a new segment of the flight being recorded.
void FollowCanvasSize();
