#pragma once
// The notices of --osd in the window: drawn over each frame before it is presented, so that
// they never reach what is read back from the picture (screenshots draw the plane again,
// flights hash the pictures). Without --osd nothing here draws or changes a frame.

#include <string>

#include "osd/notices.h"

// What the notices keep for a run; the shell owns it (ShellState::notices), and every start
// of a run puts it back.
struct ScreenNoticeState {
  bool shownAtAll = false;  // --osd, in a window
  bool hintDue = false;     // the start's hint is still to come, at the first frame drawn
  Notices notices;          // the notice on screen
  // Whether the last picture drawn carried a notice: the still picture is drawn again when
  // that changes.
  bool lastDrawnWithNotice = false;
};

// At every start of a run; the hint shows from the first frame drawn on.
void StartScreenNotices(bool shown);
bool ScreenNoticesShown();
// Shows the text for a moment, replacing the notice before; nothing without --osd.
void Notify(const std::string& text);
// The notice on screen now; empty when none.
std::string ScreenNoticeText();
// The engine's overlay: the notice on screen, over the frame just drawn.
void DrawScreenNotice();
// While no frame runs (paused, in the background): draws the still picture again when a
// notice has come or gone since it was last drawn, then waits a moment; false when there
// is nothing to draw again, and the caller may sleep until a message comes.
bool RedrawStillFrameForNotice();
// Seconds on the performance counter, for the notices and the autopilot's idle rule.
double NowSeconds();
