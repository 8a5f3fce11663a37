/*
 * Replays a recorded segment by hanging two callbacks on the engine's window: one answers with the
 * recorded focus of a cycle, the other hashes a finished picture and compares it. Setting changes
 * come by another path: ApplyDue walks the segment's event list with an index that moves only
 * forward until the next Start. The order is BuildForSegment, then Start, then ApplyDue before
 * each frame, because Start takes the engine's settings at that moment as the ones Overridden
 * compares with.
 */
#include "flight/flight_player.h"

#include <algorithm>

#include <string>

#include "image/pix16.h"
#include "zoom/choices.h"
#include "zoom/zoomer.h"

namespace {

// Equality counts as due, since a change applies before the frame it names: at cycle 5, frame 0,
// events at 4/90 and 5/0 are due and 5/1 is not.
bool Before(const FlightEvent& event, uint32_t cycle, uint32_t frame) {
  return event.cycle < cycle || (event.cycle == cycle && event.frame <= frame);
}

}  // namespace

void FlightPlayer::Start(Zoomer* engine, const FlightSegment* played) {
  // Hooks of an earlier play go back first; otherwise chained would pick up this player's own
  // callback, which would then call itself without end.
  Stop();
  zoomer = engine;
  segment = played;
  nextEvent = 0;
  differs = false;
  differingCycle = 0;
  speed = zoomer->speed;
  steer = zoomer->steer;
  filter = zoomer->filter;
  chained = zoomer->window.pictureFinished;
  // Both callbacks hold this player's address, so they must be taken off before it is destroyed.
  zoomer->window.focusSource = [this](uint32_t cycle, int32_t* x, int32_t* y) {
    return FocusFor(cycle, x, y);
  };
  zoomer->window.pictureFinished = [this](uint32_t cycle) {
    CheckPicture(cycle);
    if (chained) chained(cycle);
  };
}

// Writes to the engine, which must therefore still exist. The differs result is kept and can be
// read afterwards.
void FlightPlayer::Stop() {
  if (zoomer == nullptr) return;
  zoomer->window.focusSource = nullptr;
  zoomer->window.pictureFinished = chained;
  chained = nullptr;
  zoomer = nullptr;
  segment = nullptr;
}

void FlightPlayer::ApplyDue() {
  if (zoomer == nullptr) return;
  const std::vector<FlightEvent>& events = segment->events;
  while (nextEvent < events.size() && Before(events[nextEvent], zoomer->cycles, zoomer->frame)) {
    const FlightEvent& event = events[nextEvent++];
    switch (event.kind) {
      case FlightEvent::Kind::Speed:
        zoomer->SetSpeed(static_cast<uint32_t>(event.a));
        // Read back from the engine, not from the event, so that Overridden compares with what the
        // engine really holds.
        speed = zoomer->speed;
        break;
      case FlightEvent::Kind::Steer:
        zoomer->SetSteer(static_cast<SteerMode>(event.a));
        steer = zoomer->steer;
        break;
      case FlightEvent::Kind::Filter:
        zoomer->SetFilter(static_cast<FilterMode>(event.a));
        filter = zoomer->filter;
        break;
      // The size drawn at is the player's own; pauses only tell when frames stood still.
      case FlightEvent::Kind::Window:
      case FlightEvent::Kind::Pause:
      case FlightEvent::Kind::Resume:
        break;
    }
  }
}

bool FlightPlayer::Finished() const {
  if (zoomer == nullptr) return true;
  return zoomer->stripRow == 0 && zoomer->cycles >= CycleCount(*segment);
}

bool FlightPlayer::Overridden() const {
  if (zoomer == nullptr) return false;
  return zoomer->speed != speed || zoomer->steer != steer || zoomer->filter != filter;
}

uint32_t FlightPlayer::CycleCount(const FlightSegment& segment) {
  return segment.cycles.empty() ? 0 : segment.cycles.back().cycle + 1;
}

uint64_t FlightPlayer::FramesOfCycle(const FlightSegment& segment, uint32_t cycle, int tiles) {
  uint32_t speedThen = segment.speed;
  for (const FlightEvent& event : segment.events) {
    // Relies on events being in time order. A speed change at cycle 3, frame 0 counts for cycle 3;
    // one at frame 1 counts only from cycle 4.
    if (!Before(event, cycle, 0)) break;
    if (event.kind == FlightEvent::Kind::Speed) speedThen = static_cast<uint32_t>(event.a);
  }
  const uint32_t halfHeight = static_cast<uint32_t>(segment.pictureHeight) / 2;
  return Zoomer::CycleFrames(segment.pace, halfHeight, tiles, speedThen);
}

const FlightCycle* FlightPlayer::Recorded(uint32_t cycle) const {
  const std::vector<FlightCycle>& cycles = segment->cycles;
  const auto found = std::lower_bound(cycles.begin(), cycles.end(), cycle,
                                      [](const FlightCycle& c, uint32_t n) { return c.cycle < n; });
  // The search stops at the first cycle not below the one asked for, so a gap or the end must be
  // told from a match.
  return found != cycles.end() && found->cycle == cycle ? &*found : nullptr;
}

// A cycle the recording does not hold (past its end) follows the cursor as usual.
bool FlightPlayer::FocusFor(uint32_t cycle, int32_t* x, int32_t* y) {
  const FlightCycle* recorded = Recorded(cycle);
  if (recorded == nullptr) return false;
  *x = recorded->focusX;
  *y = recorded->focusY;
  return true;
}

void FlightPlayer::CheckPicture(uint32_t cycle) {
  const FlightCycle* recorded = Recorded(cycle);
  // Only the first difference is kept; after it no more pictures are hashed.
  if (recorded == nullptr || differs) return;
  if (PictureHash(*zoomer->picture) == recorded->hash) return;
  differs = true;
  differingCycle = cycle;
}

bool BuildForSegment(Zoomer* zoomer, const FlightSegment& segment, int windowWidth,
                     int windowHeight) {
  if (zoomer->picture == nullptr) return false;
  zoomer->picture->seed = segment.seed;
  // The detail levels' pictures are built as the window builds them; any other size, or
  // the screen pace, as the screen detail and the renderer build theirs.
  bool detailSize = false;
  for (const Choice& level : kDetailChoices) {
    detailSize = detailSize ||
                 (level.width == segment.pictureWidth && level.height == segment.pictureHeight);
  }
  std::string why;
  const bool built =
      detailSize && segment.pace == PaceMode::DETAIL
          ? zoomer->Create(windowWidth, windowHeight, segment.pictureWidth, segment.pictureHeight)
          : zoomer->CreateAtSize(windowWidth, windowHeight, segment.pictureWidth,
                                 segment.pictureHeight, &why, segment.pace);
  if (!built) return false;
  zoomer->SetSpeed(segment.speed);
  zoomer->SetSteer(segment.steer);
  zoomer->SetFilter(segment.filter);
  if (segment.grown != 0) zoomer->GrowStart(segment.grown);
  return true;
}
