#pragma once
// The renderer's replay mode: a flight recorded by the window (zoomscape --record) drawn
// again off screen, segment by segment, with every finished picture checked against the
// recording, and written out as numbered PNG files or as a YUV4MPEG2 stream.

#include "tools/render/replay_options.h"

// Draws the flight and writes its frames; returns the exit status: 0 done, 1 when a
// picture differs from the recording (the line names the cycle) or the context, the engine
// or an output fails, 2 for a flight file that cannot be read or used; a line on standard
// error says why.
int RunReplayMode(const ReplayOptions& options);
