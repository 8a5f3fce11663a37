#include "app/screen_notices.h"

#include "app/program.h"
#include "app/shell.h"
#include "osd/notice_draw.h"
#include "osd/notice_layout.h"
#include "osd/notices.h"

namespace {

bool shownAtAll = false;
bool hintDue = false;
Notices notices;
// Whether the last picture drawn carried a notice: the still picture is drawn again when
// that changes.
bool lastDrawnWithNotice = false;

}  // namespace

double NowSeconds() {
  LARGE_INTEGER count{}, frequency{};
  if (!QueryPerformanceCounter(&count) || !QueryPerformanceFrequency(&frequency) || frequency.QuadPart == 0)
    return 0.0;
  return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

void StartScreenNotices(bool shown) {
  shownAtAll = shown;
  hintDue = shown;
  notices.Clear();
  lastDrawnWithNotice = false;
}

bool ScreenNoticesShown() { return shownAtAll; }

void Notify(const std::string& text) {
  if (!shownAtAll) return;
  hintDue = false;  // a notice of what the user did says more than the hint
  notices.Show(text, NowSeconds());
}

std::string ScreenNoticeText() { return notices.Text(NowSeconds()); }

void DrawScreenNotice() {
  if (!shownAtAll) return;
  const double now = NowSeconds();
  if (hintDue) {
    notices.Show(kHintText, now, kHintSeconds);
    hintDue = false;
  }
  lastDrawnWithNotice = notices.Showing(now);
  if (!lastDrawnWithNotice) return;
  const int width = glwindow.width, height = glwindow.height;
  DrawNotice(LayoutNotice(notices.Text(now), width, height), notices.Opacity(now), width, height);
}

bool RedrawStillFrameForNotice() {
  if (!shownAtAll || !HasCurrentContext() || !zoomer.Built() || !zoomer.FrameShown()) return false;
  if (!notices.Showing(NowSeconds()) && !lastDrawnWithNotice) return false;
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
