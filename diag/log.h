#pragma once
// The run's log stream, zoomscape.log. The main routine opens it ("w", so every start
// replaces the last run's log), writes the banner and lends it to every writer; it is
// null when the file could not be created, and every writer then writes nothing.
// Writers never close it. Every complete line reaches the file as soon as it is written,
// so a run that is killed or crashes keeps all it logged up to its last line end.

#include <cstdio>

extern FILE* logFile;

// Creates (or replaces) the log file and makes it line-buffered; null on failure.
FILE* OpenLog(const char* name);
