#pragma once
// The flight of this run, written as it goes when the command line asks for one. The
// recorder watches the zoom engine from outside: the engine tells it when each cycle's
// picture is finished, and the shell lets it look at the settings and the window before
// every frame and when frames stop. Without a recording every call does nothing.

#include <cstdint>
#include <string>

// Creates the flight file and starts recording; false with *error the one line that says
// why the file cannot be had.
bool StartFlightRecording(const std::string& path, std::string* error);
// A build of the engine, once its start picture is grown: a new segment, with the settings
// in force.
void RecordSegment();
// Before every frame, by the main loop or a single step: what changed since the frame
// before (speed, steer, filter, the client size) takes effect at this one.
void RecordBeforeFrame();
// The main loop's frames stopped (paused, in the background) or go on again.
void RecordFramesStopped();
void RecordFramesGoOn();
// The run ends cleanly: the file is closed with "end".
void StopFlightRecording();
