#pragma once
// Draws a notice over the frame just drawn, before it is presented, with OpenGL 1.1 calls
// only: the box darkens the picture behind it, the letters are white, both faded by the
// opacity. The OpenGL state the frames rely on is as it was afterwards.

#include "osd/notice_layout.h"

void DrawNotice(const NoticeLayout& layout, float opacity, int windowWidth, int windowHeight);
