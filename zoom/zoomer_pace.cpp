// Frame pacing: every frame starts here, waiting as the pacing mode asks or, at the end of a
// cycle under CHRONO, measuring the upload frames that set the pace of the next cycle.
#include "platform/win32.h"
#include "zoom/timer.h"
#include "zoom/zoomer.h"

namespace {

int64_t ReadCounter() {
  LARGE_INTEGER count{};
  QueryPerformanceCounter(&count);
  return count.QuadPart;
}

// Intervals are differences of the low 32 bits, so they stay right across a wrap of the
// low word.
uint32_t Ticks(int64_t from, int64_t to) {
  return static_cast<uint32_t>(to) - static_cast<uint32_t>(from);
}

}  // namespace

void Zoomer::SetSync(SyncMode mode) {
  sync = mode;
  if (mode == SyncMode::CHRONO) chronoTicks = 1000;
  if (swapInterval != nullptr) swapInterval(mode == SyncMode::VBLANK ? 1 : 0);
}

void Zoomer::SetClockRate(float rate) {
  if (!(rate > 0.0f)) return;
  LARGE_INTEGER frequency{};
  QueryPerformanceFrequency(&frequency);
  const double ticks = static_cast<uint32_t>(frequency.QuadPart) / static_cast<double>(rate);
  // A rate far below one frame per 2^32 ticks would not fit: take the longest frame there is.
  clockTicks = ticks >= 4294967295.0 ? 4294967295u : static_cast<uint32_t>(ticks);
}

void Zoomer::Pace() {
  now = ReadCounter();
  elapsed = Ticks(lastTime, now);
  switch (sync) {
    case SyncMode::CHRONO:
      if (stripRow == halfHeight - rowsPerStrip) {
        MeasureUploadFrame();
      } else {
        chronoSum = 0;
        chronoCount = 0;
        WaitUntil(chronoTicks);
      }
      break;
    case SyncMode::CLOCK:
      while (elapsed < clockTicks) {
        now = ReadCounter();
        Sleep(0);
        elapsed = Ticks(lastTime, now);
      }
      break;
    case SyncMode::NONE:
    case SyncMode::VBLANK:
      break;
  }
  lastTime = now;
}

// The last strip's frame starts the measurement uncounted; each upload frame after it adds
// the interval since the frame before, and the last one turns their mean into the pace.
void Zoomer::MeasureUploadFrame() {
  const uint32_t tiles = static_cast<uint32_t>(Tiles());
  if (chronoCount != 0) {
    chronoSum += elapsed;
    if (elapsed < minTicks) minTicks = elapsed;
    if (elapsed > maxTicks) maxTicks = elapsed;
  }
  if (chronoCount == tiles && tiles != 0) {
    chronoTicks = chronoSum / tiles;
    seconds += static_cast<float>(chronoTicks) * secondsPerTick;
    measuredCycles += 1;
  }
  chronoCount += 1;
}

void Zoomer::WaitUntil(uint32_t ticks) {
  while (Ticks(lastTime, now) < ticks) {
    now = ReadCounter();
    Sleep(0);
  }
}
