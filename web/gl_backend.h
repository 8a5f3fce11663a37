#pragma once
// The engine draws with OpenGL 1.1: immediate-mode triangle strips of textured tiles,
// textures of RGBA 5551 uploaded from inside a larger picture, the replace texture mode.
// WebGL 2 has no immediate mode and no texture environment, so this back end gives the
// engine exactly the calls it makes, on top of WebGL 2: glBegin/glTexCoord2f/glVertex3f/
// glEnd gather a strip and draw it with a small shader that samples the bound texture as
// it stands (GL_REPLACE). The rest of the engine's calls are WebGL's own, passed through;
// only the names WebGL lacks are translated (GL_CLAMP becomes edge clamping), and the
// extension list names what the back end provides in the engine's terms.

// Compiles the shader and makes the vertex buffer on the current WebGL 2 context. False
// with *why when the context refuses them.
bool StartDrawing(const char** why);
