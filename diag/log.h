#pragma once
// The run's log stream, zoomscape.log. The main routine opens it ("w", so every start
// replaces the last run's log), writes the banner and lends it to every writer; it is
// null when the file could not be created, and every writer then writes nothing.
// Writers never close it; only the error record flushes after its lines.

#include <cstdio>

extern FILE* logFile;
