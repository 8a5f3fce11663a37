// The engine's picture steps without the engine: build, unseen growth, and the cycle start
// and strips of each cycle (zoom/zoomer.cpp and zoom/zoomer_cycle.cpp take the same ones).
#include "flight/synthesis.h"

bool FlightSynthesis::Start(const FlightSegment& segment) {
  cycles = 0;
  picture.seed = segment.seed;
  if (!picture.SetSize(static_cast<uint32_t>(segment.pictureWidth),
                       static_cast<uint32_t>(segment.pictureHeight))) {
    return false;
  }
  picture.Fill(Pix16::FILL_CENTRE);
  picture.SetCyclePeriods(3, 5, 7);
  for (uint32_t i = 0; i < segment.grown; ++i) {
    picture.SetFocus(static_cast<int32_t>(picture.width / 4),
                     static_cast<int32_t>(picture.height / 4));
    picture.Swap();
    picture.Expand(0, picture.height / 2 - 1);
  }
  return true;
}

void FlightSynthesis::Cycle(int32_t focusX, int32_t focusY) {
  picture.SetFocus(focusX, focusY);
  if (cycles >= 10) picture.StepCycle();
  picture.Swap();
  picture.Expand(0, picture.height / 2 - 1);
  ++cycles;
}

bool CheckSegmentHashes(const FlightSegment& segment, uint32_t* cycle) {
  *cycle = 0;
  FlightSynthesis synthesis;
  if (!synthesis.Start(segment)) return false;
  for (const FlightCycle& c : segment.cycles) {
    *cycle = c.cycle;
    synthesis.Cycle(c.focusX, c.focusY);
    if (synthesis.Hash() != c.hash) return false;
  }
  return true;
}
