// Frame pacing: every frame starts here, waiting as the pacing mode asks or, at the end of a
// cycle under CHRONO, measuring the upload frames that set the pace of the next cycle. The
// waits sleep on the platform's high-resolution timer for all but the last stretch and poll
// the counter only for that, so the frame still starts within one reading of its due time
// while the processor is free for the rest.
#include <algorithm>

#include "platform/desktop.h"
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
      if (StripEnd(stripRow) >= halfHeight) {
        MeasureUploadFrame();
      } else {
        chronoSum = 0;
        chronoCount = 0;
        SleepThroughMost(chronoTicks);
        WaitUntil(chronoTicks);
      }
      break;
    case SyncMode::CLOCK:
      SleepThroughMost(clockTicks);
      elapsed = Ticks(lastTime, now);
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
  const uint32_t frames = UploadFrames();
  if (chronoCount != 0) {
    chronoSum += elapsed;
    if (elapsed < minTicks) minTicks = elapsed;
    if (elapsed > maxTicks) maxTicks = elapsed;
  }
  if (chronoCount == frames && frames != 0) {
    chronoTicks = chronoSum / frames;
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

namespace {

// Bounds of the polled stretch: below 50 us a wake-up is late too often; beyond 2 ms the
// machine is too busy to keep time anyway, and polling longer would only add to its load.
constexpr uint32_t kLeastMargin = 500;
constexpr uint32_t kMostMargin = 20000;

}  // namespace

// Sleeps until the last stretch before `ticks` have passed since the previous frame began;
// the poll that follows does the rest.
void Zoomer::SleepThroughMost(uint32_t ticks) {
  const uint32_t passed = Ticks(lastTime, now);
  if (passed >= ticks || ticks - passed <= wakeMargin) return;
  const int64_t wake = now + (ticks - passed - wakeMargin);
  WaitForPerformanceCount(wake);
  now = ReadCounter();
  LearnLateness(now - wake);
}

// The margin follows the latest wake-ups: a late one raises it at once, and it sinks back by
// a sixteenth a frame, so one slow moment costs a few frames of polling, not the whole run.
void Zoomer::LearnLateness(int64_t late) {
  const uint32_t lateness =
      static_cast<uint32_t>(std::clamp<int64_t>(late, 0, static_cast<int64_t>(kMostMargin)));
  latePeak = std::max(lateness, latePeak - latePeak / 16);
  wakeMargin = std::clamp(latePeak + latePeak / 2 + kLeastMargin / 2, kLeastMargin, kMostMargin);
}

void Zoomer::NotePresent() { presents.Presented(ReadCounter()); }
