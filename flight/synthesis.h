#pragma once
// A flight's pictures made again without a window or OpenGL: the start picture from the
// segment's seed, grown as the engine grew it, then one picture per cycle from the focus
// that cycle used, in the same steps as the zoom engine takes them. What the engine draws
// plays no part in the pictures, so their hashes must be the recorded ones.

#include <cstdint>

#include "flight/flight_file.h"
#include "image/pix16.h"

class FlightSynthesis {
 public:
  // False when the picture cannot be sized (after the picture's own message).
  bool Start(const FlightSegment& segment);
  // One cycle from this focus; afterwards picture.next is the cycle's finished picture.
  void Cycle(int32_t focusX, int32_t focusY);
  // The hash of the last finished picture.
  uint64_t Hash() const { return PictureHash(picture); }

  Pix16 picture;
  uint32_t cycles = 0;  // cycles made since Start
};

// Makes every cycle of a segment again and compares the hashes; false with *cycle set to
// the first cycle whose picture differs (or that could not be made).
bool CheckSegmentHashes(const FlightSegment& segment, uint32_t* cycle);
