#pragma once
// Counts of the OpenGL calls a process makes, kept by libzs_gl_calls, a library that
// interposes the calls it counts (its definitions come before the driver's, which it then
// calls): linked ahead of libGL into a test, or preloaded (LD_PRELOAD) into the real
// program. Counted: glGenTextures and glDeleteTextures (calls, and names as
// "glGenTextures names"), glTexImage2D, glTexSubImage2D, glBindTexture, glBegin (also per
// mode, "glBegin GL_POINTS", "glBegin GL_TRIANGLE_STRIP"), glEnd, glVertex3f, glVertex3fv,
// glTexCoord2f, glFinish, glFlush, and SDL_GL_SwapWindow, the buffer swap of the real
// window.
//
// With ZS_GL_CALLS_LOG naming a file, every present (a buffer swap or glFinish) appends
// one line with the counts since the present before, for tests of the real program:
//   swap teximage=0 subimage=1 points=1 strips=6 finish=0 gentextures=0 deletetextures=0

extern "C" {
// Calls (or names) so far under that name; 0 for a name never counted.
long ZsGlCallCount(const char* name);
}
