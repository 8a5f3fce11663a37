#include "osd/notice_draw.h"

#include <GL/gl.h>

namespace {

void Fill(const NoticeRect& r) {
  glVertex2i(r.x, r.y);
  glVertex2i(r.x + r.width, r.y);
  glVertex2i(r.x + r.width, r.y + r.height);
  glVertex2i(r.x, r.y + r.height);
}

}  // namespace

void DrawNotice(const NoticeLayout& layout, float opacity, int windowWidth, int windowHeight) {
  if (layout.unit <= 0 || opacity <= 0.0f || windowWidth <= 0 || windowHeight <= 0) return;
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT | GL_VIEWPORT_BIT);
  glViewport(0, 0, windowWidth, windowHeight);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  // Window pixels, from the top-left corner down.
  glOrtho(0.0, windowWidth, windowHeight, 0.0, -1.0, 1.0);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  // Whatever the frames use, the notice is flat colour: in window pixels from the top its
  // quads turn the other way round, which face culling would drop.
  for (GLenum cap : {GL_TEXTURE_2D, GL_CULL_FACE, GL_DEPTH_TEST, GL_ALPHA_TEST, GL_LIGHTING, GL_FOG, GL_SCISSOR_TEST})
    glDisable(cap);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glBegin(GL_QUADS);
  glColor4f(0.0f, 0.0f, 0.0f, 0.6f * opacity);
  Fill(layout.box);
  glColor4f(1.0f, 1.0f, 1.0f, opacity);
  for (const NoticeRect& r : layout.pixels) Fill(r);
  glEnd();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopAttrib();
}
