#pragma once
// The renderer's still mode: the synthesis run for a number of picture cycles exactly as the
// zoom engine drives it, and the final picture written out.

#include "tools/render/render_options.h"

class Pix16;

// Sets the picture up and runs the start and the cycles: SetSize, seed, Fill(FILL_CENTRE),
// SetCyclePeriods(3, 5, 7), ConvertAll; then per cycle c (from 0) SetFocus, StepCycle when
// c >= 10, Swap, and Expand strip by strip with ConvertRows of each strip's rows after it.
// False when the picture cannot be set up (the reason is already on standard error or, for
// the display picture, in *error).
bool SynthesiseStill(const StillOptions& options, Pix16* picture, std::string* error);

// Runs the still mode on the program's picture; returns the exit status.
int RunStillMode(const StillOptions& options);
