#pragma once
// Plays one segment of a recorded flight through a zoom engine built for it: each cycle's
// focus comes from the file instead of a cursor, the recorded setting changes are made at
// the cycle and frame they were made at, and every finished picture is checked against the
// hash the recording holds. The window and the renderer both play flights with it; what
// they draw into and where the frames go is theirs.

#include <cstddef>
#include <cstdint>
#include <functional>

#include "flight/flight_file.h"

class Zoomer;

class FlightPlayer {
 public:
  FlightPlayer() = default;
  ~FlightPlayer() { Stop(); }
  FlightPlayer(const FlightPlayer&) = delete;
  FlightPlayer& operator=(const FlightPlayer&) = delete;

  // Takes over the engine's focus and finished-picture hooks for the segment; the engine
  // must have been built for it (BuildForSegment, or the window's own build with the
  // segment's settings). A finished-picture hook already set (a recorder) is still called.
  void Start(Zoomer* engine, const FlightSegment* played);
  // Gives the hooks back; the engine then steers by its cursor again.
  void Stop();
  bool Playing() const { return zoomer != nullptr; }

  // Makes every recorded change that is due before the engine's next frame. Called before
  // each call of Zoomer::Frame: the window records changes only between those calls.
  void ApplyDue();

  // Every recorded cycle of the segment has been drawn to its last frame.
  bool Finished() const;
  // A finished picture was not the recorded one; the cycle it belongs to.
  bool Differs() const { return differs; }
  uint32_t DifferingCycle() const { return differingCycle; }
  // The engine's speed, steering or filter is no longer what the flight has set: someone
  // else changed it, and what follows is no longer the recording.
  bool Overridden() const;

  // Cycles the segment holds: one past its last recorded cycle.
  static uint32_t CycleCount(const FlightSegment& segment);
  // Frames the engine draws in each cycle of the segment, by the speed in force at the
  // cycle's start; `tiles` is the plane's tile count for the segment's picture.
  static uint64_t FramesOfCycle(const FlightSegment& segment, uint32_t cycle, int tiles);

 private:
  bool FocusFor(uint32_t cycle, int32_t* x, int32_t* y);
  void CheckPicture(uint32_t cycle);
  const FlightCycle* Recorded(uint32_t cycle) const;

  Zoomer* zoomer = nullptr;
  const FlightSegment* segment = nullptr;
  size_t nextEvent = 0;
  std::function<void(uint32_t)> chained;  // the finished-picture hook found at Start
  bool differs = false;
  uint32_t differingCycle = 0;
  // What the flight has set, to tell a change made by someone else.
  uint32_t speed = 0;
  SteerMode steer = SteerMode::LINEAR;
  FilterMode filter = FilterMode::NEAREST;
};

// Builds the engine for a segment as the window built it: the seed, the picture size, then
// speed, steering and filter in the window's order, and the start grown as it was. The
// window size is the one drawn into now, which need not be the recorded one. False when
// the engine cannot be built for that picture.
bool BuildForSegment(Zoomer* zoomer, const FlightSegment& segment, int windowWidth,
                     int windowHeight);
