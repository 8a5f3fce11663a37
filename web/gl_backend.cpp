#include "web/gl_backend.h"

#include <GLES3/gl3.h>

// The engine's own declarations of the OpenGL 1.1 calls, from Emscripten's desktop header.
// Both headers agree on every shared name and value; the 1.1 names come from the second.
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>

// WebGL's functions under Emscripten's second names, so that the engine's names can be
// defined here on top of them.
extern "C" {
void emscripten_glTexParameteri(GLenum target, GLenum name, GLint value);
const GLubyte* emscripten_glGetString(GLenum name);
}

namespace {

// A strip holds at most the four corners of a tile; anything longer is cut there.
constexpr int kMostVertices = 64;

struct StripVertex {
  float x, y, s, t;
};

struct Drawing {
  GLuint program = 0;
  GLuint buffer = 0;
  GLuint vertexArray = 0;
  GLenum mode = 0;
  bool inside = false;  // between glBegin and glEnd
  int count = 0;
  float s = 0.0f;
  float t = 0.0f;
  StripVertex strip[kMostVertices];
};

Drawing drawing;

const char* const kVertexShader =
    "#version 300 es\n"
    "layout(location = 0) in vec4 corner;\n"
    "out vec2 texel;\n"
    "void main() { texel = corner.zw; gl_Position = vec4(corner.xy, 0.0, 1.0); }\n";

// GL_REPLACE: the texel is the colour, alpha included.
const char* const kFragmentShader =
    "#version 300 es\n"
    "precision mediump float;\n"
    "uniform sampler2D tile;\n"
    "in vec2 texel;\n"
    "out vec4 colour;\n"
    "void main() { colour = texture(tile, texel); }\n";

GLuint CompileShader(GLenum kind, const char* source) {
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint compiled = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
  if (!compiled) {
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

bool StartDrawing(const char** why) {
  const GLuint vertex = CompileShader(GL_VERTEX_SHADER, kVertexShader);
  const GLuint fragment = CompileShader(GL_FRAGMENT_SHADER, kFragmentShader);
  if (vertex == 0 || fragment == 0) {
    *why = "the drawing shaders do not compile";
    return false;
  }
  drawing.program = glCreateProgram();
  glAttachShader(drawing.program, vertex);
  glAttachShader(drawing.program, fragment);
  glLinkProgram(drawing.program);
  GLint linked = 0;
  glGetProgramiv(drawing.program, GL_LINK_STATUS, &linked);
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  if (!linked) {
    *why = "the drawing shaders do not link";
    return false;
  }
  glUseProgram(drawing.program);
  glUniform1i(glGetUniformLocation(drawing.program, "tile"), 0);
  glGenVertexArrays(1, &drawing.vertexArray);
  glBindVertexArray(drawing.vertexArray);
  glGenBuffers(1, &drawing.buffer);
  glBindBuffer(GL_ARRAY_BUFFER, drawing.buffer);
  glBufferData(GL_ARRAY_BUFFER, sizeof drawing.strip, nullptr, GL_STREAM_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(StripVertex), nullptr);
  glActiveTexture(GL_TEXTURE0);
  return true;
}

extern "C" {

void glBegin(GLenum mode) {
  drawing.mode = mode;
  drawing.inside = true;
  drawing.count = 0;
}

void glTexCoord2f(GLfloat s, GLfloat t) {
  drawing.s = s;
  drawing.t = t;
}

void glVertex3f(GLfloat x, GLfloat y, GLfloat /*z*/) {
  if (!drawing.inside || drawing.count == kMostVertices) return;
  drawing.strip[drawing.count++] = {x, y, drawing.s, drawing.t};
}

void glVertex3fv(const GLfloat* v) { glVertex3f(v[0], v[1], v[2]); }

// Only strips draw. The engine's single point after each tile upload is there to make a
// desktop driver take the upload within the frame; WebGL takes it at the call already.
void glEnd() {
  drawing.inside = false;
  if (drawing.mode != GL_TRIANGLE_STRIP || drawing.count < 3 || drawing.program == 0) return;
  glBufferSubData(GL_ARRAY_BUFFER, 0, drawing.count * sizeof(StripVertex), drawing.strip);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, drawing.count);
}

// The shader replaces the colour by the texel, the only mode the engine sets.
void glTexEnvi(GLenum /*target*/, GLenum /*name*/, GLint /*mode*/) {}

void glTexParameteri(GLenum target, GLenum name, GLint value) {
  // Clamping that can reach the border colour does not exist in WebGL; clamping to the
  // edge texels is what the engine wants of it between tiles anyway.
  if ((name == GL_TEXTURE_WRAP_S || name == GL_TEXTURE_WRAP_T) && value == GL_CLAMP) {
    value = GL_CLAMP_TO_EDGE;
  }
  emscripten_glTexParameteri(target, name, value);
}

// WebGL's own extension names mean nothing to a desktop OpenGL program; these are the ones
// the engine looks for, and WebGL 2 has every one of them built in.
const GLubyte* glGetString(GLenum name) {
  if (name == GL_EXTENSIONS) {
    return reinterpret_cast<const GLubyte*>(
        "GL_EXT_packed_pixels GL_EXT_texture_edge_clamp GL_ARB_texture_non_power_of_two");
  }
  return emscripten_glGetString(name);
}

}  // extern "C"
