#pragma once
// The row expansion in WebAssembly's 128-bit vectors, for the web page: the vector form's
// steps four source pixels at a time (the AVX2 form's lane layout, one lane instead of
// two). Gives the plain form's pictures, generator state and `last` bit for bit, taking the
// plain route itself where the vector form does. Built only by the web page.

#include "image/expand_row.h"

void ExpandRowSimd128(const ExpandRowJob& job, RandomSource& random);
