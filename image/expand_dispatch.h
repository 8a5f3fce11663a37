#pragma once
// The row expansion, the synthesis's hot path, and the choice between its two forms:
// vectorised (AVX2) where the processor has it, plain everywhere else. The plain form is the
// reference; the vector form gives the same pictures, generator state and `last` bit for bit.
//
// The display conversion has one form on both paths (ConvertRow, convert_row.h): plain table
// lookups measured faster than AVX2 gathers of the 16-bit entries.
//
// The choice is made once, on first use: AVX2 if the processor offers it, unless the
// environment has ZOOMSCAPE_PLAIN_EXPAND=1 (to run everything on the reference path, for
// example to rule the vector code out when a picture looks wrong). Tests and benchmarks that
// compare both paths in one process may switch with UseRowPath.

#include <cstdint>

#include "image/expand_row.h"
#include "image/random_source.h"

enum class RowPath { kPlain, kAvx2 };

// The vector form. Only to be called where ProcessorHasAvx2(). It takes the plain route
// itself for what it does not handle: rows under 8 source pixels, a pixel with bit 15 set, a
// noise table other than the standard one, or generator indices out of step.
void ExpandRowAvx2(const ExpandRowJob& job, RandomSource& random);

bool ProcessorHasAvx2();
// True when ZOOMSCAPE_PLAIN_EXPAND is set to 1 in the environment.
bool PlainPathRequested();

// The path in use: decided on first call from the processor and the environment.
RowPath ChosenRowPath();
// Switches the path for the rest of the process. Refused (false, no change) for a vector path
// the processor lacks.
bool UseRowPath(RowPath path);
const char* RowPathName(RowPath path);

// The row function of a path; the one in use is ChosenExpandRow(), in expand_row.h.
ExpandRowFunction ExpandRowFor(RowPath path);
