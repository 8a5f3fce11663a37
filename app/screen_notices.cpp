#include "app/screen_notices.h"

#include "app/program.h"
#include "app/shell.h"
#include "osd/notice_draw.h"
#include "osd/notice_layout.h"
#include "osd/notices.h"

double NowSeconds() {
  LARGE_INTEGER count{}, frequency{};
  if (!QueryPerformanceCounter(&count) || !QueryPerformanceFrequency(&frequency) || frequency.QuadPart == 0)
    return 0.0;
  return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

void StartScreenNotices(bool shown) {
  ScreenNoticeState& s = shell.notices;
  s = ScreenNoticeState{};
  s.shownAtAll = shown;
  s.hintDue = shown;
}

bool ScreenNoticesShown() { return shell.notices.shownAtAll; }

void Notify(const std::string& text) {
  ScreenNoticeState& s = shell.notices;
  if (!s.shownAtAll) return;
  s.hintDue = false;  // a notice of what the user did says more than the hint
  s.notices.Show(text, NowSeconds());
}

std::string ScreenNoticeText() { return shell.notices.notices.Text(NowSeconds()); }

void DrawScreenNotice() {
  ScreenNoticeState& s = shell.notices;
  if (!s.shownAtAll) return;
  const double now = NowSeconds();
  if (s.hintDue) {
    s.notices.Show(kHintText, now, kHintSeconds);
    s.hintDue = false;
  }
  s.lastDrawnWithNotice = s.notices.Showing(now);
  if (!s.lastDrawnWithNotice) return;
  const int width = glwindow.width, height = glwindow.height;
  DrawNotice(LayoutNotice(s.notices.Text(now), width, height), s.notices.Opacity(now), width,
             height);
}

bool RedrawStillFrameForNotice() {
  const ScreenNoticeState& s = shell.notices;
  if (!s.shownAtAll || !HasCurrentContext() || !zoomer.Built() || !zoomer.FrameShown()) {
    return false;
  }
  if (!s.notices.Showing(NowSeconds()) && !s.lastDrawnWithNotice) return false;
  if (glwindow.width <= 0 || glwindow.height <= 0) return false;
  // As the frames are drawn, scaled to fill a window wider than the picture shows.
  SetFrameView(glwindow.width, glwindow.height);
  glEnable(GL_TEXTURE_2D);
  // The plane still has the corners of the last frame drawn.
  zoomer.plane.Draw();
  DrawScreenNotice();
  if (zoomer.window.doubleBuffer) SwapBuffers(glwindow.hDC);
  else glFinish();
  // About a frame at 60 Hz: the fade goes smoothly and the processor stays free.
  Sleep(16);
  return true;
}
