// The row function of the page's synthesis: the WebAssembly SIMD form, which every browser
// the page runs in has (WebGL 2 came to browsers after their vectors). The desktop chooses
// between its own forms in image/expand_dispatch.cpp.
#include "image/expand_row.h"
#include "image/expand_row_simd128.h"

ExpandRowFunction ChosenExpandRow() { return ExpandRowSimd128; }
