// One file defines all four objects, so that their order of construction is the order
// written here.

#include "app/program.h"

DebugConsole console;
GLwindow glwindow;
Pix16 picture;
Zoomer zoomer;
