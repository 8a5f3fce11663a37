// One file defines the program-lifetime objects, so that their order of construction is
// the order written here; they are destroyed after the main routine in the reverse order.

#include "app/program.h"
#include "app/shell.h"

// First, so that it outlives everything that prints to it: the engine's teardown writes its
// statistics block, and a window failure its lines, up to the very end.
DebugConsole console;
// Before the engine: the engine's textures live in the window's OpenGL context and must go
// (with the engine, first) while the context is still there. Its construction reads the
// desktop's mode from the platform layer, which must need no set-up of its own by then.
GLwindow glwindow;
// Before the engine, which refers to it (never owns it) until the engine is gone.
Pix16 picture;
Zoomer zoomer;
// Last: a replay still loaded at exit gives the engine its hooks back as it goes, so the
// engine must still be there.
ShellState shell;
