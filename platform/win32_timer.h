#pragma once
// The high-resolution performance counter and Sleep. The counter runs at 10 MHz
// (100-nanosecond ticks), never backwards.

#include "platform/win32_types.h"

// The counter's current value; FALSE with no counter.
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
// The counter's ticks per second (10,000,000); FALSE with no counter.
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
// Sleeps for the milliseconds given; 0 gives up the rest of the time slice and returns at once.
void Sleep(DWORD milliseconds);
