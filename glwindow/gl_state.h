#pragma once
// The fixed OpenGL state every rendering context gets before the zoom engine is built,
// and the extensions it needs: GL_EXT_packed_pixels (required) and the swap control
// (WGL_EXT_swap_control where the program began; used when present).

#include "platform/win32.h"

// The swap-control entry points of the current context, null when it offers none.
// InitGLState looks them up again for every new context.
extern PFNWGLSWAPINTERVALEXTPROC wglSwapIntervalEXT;
extern PFNWGLGETSWAPINTERVALEXTPROC wglGetSwapIntervalEXT;

// How InitGLState shows its box about a missing GL_EXT_packed_pixels: the program's own
// way of showing a failure. Null (the default): a modal box.
extern void (*showMissingExtension)(HWND owner, const char* text, const char* caption);
// What InitGLState runs after its box about a missing GL_EXT_packed_pixels has been
// closed: the program's own quit routine. Null (the default) runs nothing.
extern void (*quitAfterMissingExtension)();

// Puts the current context into the fixed state, finds the swap-control entry points
// (a console line when they are missing) and insists on packed pixels: without them a
// message box owned by the given window, then quitAfterMissingExtension. Always true.
bool InitGLState(HWND boxOwner = nullptr);

// Whether a blank-separated extension list holds the name as a whole token, compared
// case-sensitively; false for no list. GLwindow::IsExtensionSupported asks it about the
// current context's list.
bool ExtensionListHas(const char* list, const char* name);
