#pragma once
// The process-wide performance-counter values, read once before the main routine runs.

#include <cstdint>

// Counter ticks per second.
extern int64_t counterFrequency;
// Seconds per tick from the low 32 bits of the frequency; 0 when those bits are 0.
extern float secondsPerTick;

float SecondsPerTick(int64_t frequency);
