/*
 * Turns the performance counter's frequency into a tick length during static initialisation.
 */
#include "zoom/timer.h"

#include "platform/win32.h"

namespace {

int64_t ReadFrequency() {
  LARGE_INTEGER frequency{};
  QueryPerformanceFrequency(&frequency);
  return frequency.QuadPart;
}

}  // namespace

float SecondsPerTick(int64_t frequency) {
  const uint32_t low = static_cast<uint32_t>(frequency);
  return low == 0 ? 0.0f : 1.0f / static_cast<float>(low);
}

int64_t counterFrequency = ReadFrequency();
// Must stay below counterFrequency, since initialisers here run in definition order.
float secondsPerTick = SecondsPerTick(counterFrequency);
