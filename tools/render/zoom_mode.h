#pragma once
// The renderer's zoom mode: the zoom drawn the way the window would show it, frame by frame,
// on an off-screen OpenGL context, and written out as numbered PNG files or as a YUV4MPEG2
// stream.

#include "tools/render/zoom_options.h"

// Renders the frames and writes them; returns the exit status, as the still mode does: 0
// done, 1 when the context, the engine or an output fails, 2 for a path file that cannot
// be used or a picture size the plane cannot tile; a line on standard error says why.
int RunZoomMode(const ZoomModeOptions& options);
