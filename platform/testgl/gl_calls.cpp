// libzs_gl_calls: counts OpenGL calls on their way to the driver (see gl_calls.h).
#include "platform/testgl/gl_calls.h"

#include <GL/gl.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace {

// The map is built on the first call rather than at load time, so an OpenGL call made while
// another module's static objects are still being constructed already finds it ready.
std::map<std::string, long>& Counts() {
  static std::map<std::string, long> counts;
  return counts;
}

// A name not seen before starts at zero through operator[], so no list of names has to be set up
// beforehand.
void Count(const char* name, long by = 1) { Counts()[name] += by; }

// The next definition of a call after this library's own: the driver's.
template <typename Function>
Function Next(const char* name) {
  // RTLD_NEXT starts the search after this library; a plain lookup by name could find the wrapper
  // itself and recurse. The result is null when no later library defines the name. Each wrapper
  // keeps it in a static, so the search runs once per call name.
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// The per-present lines of ZS_GL_CALLS_LOG: counts since the last present.
void Presented(const char* how) {
  // The variable is read at the first present only; setting it later in the run has no effect.
  static const char* path = std::getenv("ZS_GL_CALLS_LOG");
  if (path == nullptr || *path == '\0') return;
  // Totals as they stood at the last line written. Counts() itself is never reset, so
  // ZsGlCallCount keeps giving totals for the whole run.
  static std::map<std::string, long> before;
  const char* names[][2] = {{"teximage", "glTexImage2D"},         {"subimage", "glTexSubImage2D"},
                            {"points", "glBegin GL_POINTS"},      {"strips", "glBegin GL_TRIANGLE_STRIP"},
                            {"finish", "glFinish"},               {"gentextures", "glGenTextures"},
                            {"deletetextures", "glDeleteTextures"}};
  // Opened for appending and closed again at every present, so finished lines are in the file even
  // if the program dies later.
  FILE* log = std::fopen(path, "a");
  if (log == nullptr) return;
  std::fprintf(log, "%s", how);
  for (const auto& name : names) {
    // With 13 strips counted in all and 7 at the line before, this prints strips=6.
    std::fprintf(log, " %s=%ld", name[0], Counts()[name[1]] - before[name[1]]);
    before[name[1]] = Counts()[name[1]];
  }
  std::fprintf(log, "\n");
  std::fclose(log);
}

}  // namespace

extern "C" {

// Looks up with find, so asking for an unknown name adds no entry to the map.
long ZsGlCallCount(const char* name) {
  const auto found = Counts().find(name);
  return found == Counts().end() ? 0 : found->second;
}

void glGenTextures(GLsizei n, GLuint* textures) {
  static auto next = Next<void (*)(GLsizei, GLuint*)>("glGenTextures");
  Count("glGenTextures");
  // One call asking for 3 textures adds 1 to the calls and 3 to the names.
  Count("glGenTextures names", n);
  next(n, textures);
}

void glDeleteTextures(GLsizei n, const GLuint* textures) {
  static auto next = Next<void (*)(GLsizei, const GLuint*)>("glDeleteTextures");
  Count("glDeleteTextures");
  Count("glDeleteTextures names", n);
  next(n, textures);
}

void glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                  GLint border, GLenum format, GLenum type, const void* pixels) {
  static auto next = Next<void (*)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum,
                                   const void*)>("glTexImage2D");
  Count("glTexImage2D");
  next(target, level, internalFormat, width, height, border, format, type, pixels);
}

void glTexSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height,
                     GLenum format, GLenum type, const void* pixels) {
  static auto next = Next<void (*)(GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum,
                                   const void*)>("glTexSubImage2D");
  Count("glTexSubImage2D");
  next(target, level, x, y, width, height, format, type, pixels);
}

void glBindTexture(GLenum target, GLuint texture) {
  static auto next = Next<void (*)(GLenum, GLuint)>("glBindTexture");
  Count("glBindTexture");
  next(target, texture);
}

void glBegin(GLenum mode) {
  static auto next = Next<void (*)(GLenum)>("glBegin");
  Count("glBegin");
  // Counted on top of the total; other modes show up in the total alone.
  if (mode == GL_POINTS) Count("glBegin GL_POINTS");
  if (mode == GL_TRIANGLE_STRIP) Count("glBegin GL_TRIANGLE_STRIP");
  next(mode);
}

void glEnd() {
  static auto next = Next<void (*)()>("glEnd");
  Count("glEnd");
  next();
}

void glVertex3f(GLfloat x, GLfloat y, GLfloat z) {
  static auto next = Next<void (*)(GLfloat, GLfloat, GLfloat)>("glVertex3f");
  Count("glVertex3f");
  next(x, y, z);
}

void glVertex3fv(const GLfloat* v) {
  static auto next = Next<void (*)(const GLfloat*)>("glVertex3fv");
  Count("glVertex3fv");
  next(v);
}

void glTexCoord2f(GLfloat s, GLfloat t) {
  static auto next = Next<void (*)(GLfloat, GLfloat)>("glTexCoord2f");
  Count("glTexCoord2f");
  next(s, t);
}

void glFinish() {
  static auto next = Next<void (*)()>("glFinish");
  Count("glFinish");
  next();
  // Written after the call was counted, so the line of a glFinish includes that glFinish itself.
  Presented("finish");
}

void glFlush() {
  static auto next = Next<void (*)()>("glFlush");
  Count("glFlush");
  next();
}

// SDL's buffer swap, as the real window presents a double-buffered frame. Declared here
// with an opaque window: only the platform layer includes SDL.
void SDL_GL_SwapWindow(void* window) {
  static auto next = Next<void (*)(void*)>("SDL_GL_SwapWindow");
  Count("SDL_GL_SwapWindow");
  // In a process without SDL there is no next definition: the swap is still counted and logged,
  // but nothing is presented.
  if (next != nullptr) next(window);
  Presented("swap");
}

}  // extern "C"
