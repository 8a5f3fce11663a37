#pragma once
// The program-lifetime objects: one console, one window, one picture and one zoom engine
// for the whole run, built before the main routine in this order and destroyed after it
// in the reverse order (app/program_objects.cpp says what depends on that order). The
// shell's state for a run (ShellState, app/shell.h) is built after them.

#include "diag/debug_console.h"
#include "diag/error_record.h"
#include "glwindow/glwindow.h"
#include "image/pix16.h"
#include "zoom/zoomer.h"

extern DebugConsole console;
extern GLwindow glwindow;
extern Pix16 picture;
extern Zoomer zoomer;

// Back to the state before the main routine: no window, no engine, no menu, and the run
// state of ResetRunState. For tests that run the shell many times in a process.
void ResetShellForTests();
