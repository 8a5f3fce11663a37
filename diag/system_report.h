#pragma once
// The description of the machine at the head of the log: processor, performance-counter
// frequency and operating system, as the running system reports them.

#include <cstdio>

// Writes the processor-and-timer line, the operating-system line and an empty line to the
// log. False, with nothing written, when there is no log; true otherwise.
bool SystemReport(FILE* log);
