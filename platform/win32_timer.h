#pragma once
// The high-resolution performance counter, Sleep and a high-resolution wait. The counter
// runs at 10 MHz (100-nanosecond ticks), never backwards.

#include "platform/win32_types.h"

// The counter's current value; FALSE with no counter.
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
// The counter's ticks per second (10,000,000); FALSE with no counter.
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
// Milliseconds since the program started (wraps after 49 days).
DWORD GetTickCount();
// Sleeps for the milliseconds given; 0 gives up the rest of the time slice and returns at once.
void Sleep(DWORD milliseconds);
// Sleeps until the performance counter reaches dueCount (an absolute counter value), with
// the system's high-resolution timer; returns at once when that time has passed. Waking
// comes a little late, by however long the system takes to run the thread again. FALSE
// with no counter or no such timer.
BOOL WaitForPerformanceCount(LONGLONG dueCount);
