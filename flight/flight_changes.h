#pragma once
// What a recorder compares before every frame: the settings in force that a flight keeps as
// events at the frame they change. The window's recorder and the page's share it, so that
// both write a change the same way.
#include <algorithm>
#include <cstdint>

#include "flight/flight_file.h"

struct FlightInForce {
  uint32_t speed = 0;
  SteerMode steer = SteerMode::LINEAR;
  FilterMode filter = FilterMode::NEAREST;
  // The drawing's size in pixels; 0 while there is none (a minimised window), which is not
  // recorded.
  int width = 0;
  int height = 0;
};

// A size as a flight holds it.
inline int FlightSize(int pixels) { return std::clamp(pixels, 1, kFlightMaxSize); }

// Every setting of `now` that differs from `last` becomes `last` and an event, in the order
// speed, steering, filter, size; write(kind, a, b) writes one.
template <typename WriteEvent>
void RecordChanges(FlightInForce* last, const FlightInForce& now, WriteEvent write) {
  if (now.speed != last->speed) {
    last->speed = now.speed;
    write(FlightEvent::Kind::Speed, static_cast<int32_t>(now.speed), 0);
  }
  if (now.steer != last->steer) {
    last->steer = now.steer;
    write(FlightEvent::Kind::Steer, static_cast<int32_t>(now.steer), 0);
  }
  if (now.filter != last->filter) {
    last->filter = now.filter;
    write(FlightEvent::Kind::Filter, static_cast<int32_t>(now.filter), 0);
  }
  if (now.width > 0 && now.height > 0 && (now.width != last->width || now.height != last->height)) {
    last->width = now.width;
    last->height = now.height;
    write(FlightEvent::Kind::Window, now.width, now.height);
  }
}
