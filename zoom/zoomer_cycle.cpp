// The frame cycle: a picture expanded strip by strip and uploaded tile by tile, while the
// plane of the picture before grows by a constant factor and drifts toward the focus.
#include <algorithm>
#include <cmath>

#include "image/pix16.h"
#include "zoom/autopilot.h"
#include "zoom/zoomer.h"

namespace {

// Source rows per call of Frame by speed; other speeds keep the strip height.
uint32_t RowsForSpeed(uint32_t speed, uint32_t current) {
  switch (speed) {
    case 1: return 1;
    case 2: return 2;
    case 3: return 4;
    case 4: return 8;
    default: return current;
  }
}

float Clamp(float v, float low, float high) { return std::min(std::max(v, low), high); }

}  // namespace

namespace {

uint32_t Strips(PaceMode pace, uint32_t halfHeight, uint32_t rows) {
  // A window height that is no multiple of the strip (a picture of the renderer's own size)
  // ends the cycle on a shorter strip.
  const uint32_t byRows = (halfHeight + rows - 1) / rows;
  if (pace != PaceMode::SCREEN) return byRows;
  return std::max(1u, std::min(byRows, Zoomer::kSteadyHalfHeight / rows));
}

uint32_t UploadFramesFor(PaceMode pace, int tiles) {
  const int per = Zoomer::TilesPerUpload(pace, tiles);
  return static_cast<uint32_t>((tiles + per - 1) / per);
}

}  // namespace

uint32_t Zoomer::StripsPerCycle() const { return Strips(pace, halfHeight, rowsPerStrip); }

uint32_t Zoomer::UploadFrames() const { return UploadFramesFor(pace, Tiles()); }

uint32_t Zoomer::FramesPerCycle() const { return StripsPerCycle() + UploadFrames(); }

uint32_t Zoomer::CycleFrames(PaceMode pace, uint32_t halfHeight, int tiles, uint32_t speed) {
  return Strips(pace, halfHeight, RowsForSpeed(speed, 1)) + UploadFramesFor(pace, tiles);
}

// At the screen pace the cycle's strips share the half height evenly, strip k ending at row
// (k + 1) x halfHeight / strips; `row` is always such an end (or 0), so its strip number is
// the least k whose end is not below it.
uint32_t Zoomer::StripEnd(uint32_t row) const {
  if (pace != PaceMode::SCREEN) return row + rowsPerStrip;
  const uint64_t strips = StripsPerCycle();
  const uint64_t h = halfHeight;
  const uint64_t k = (row * strips + h - 1) / h;
  return static_cast<uint32_t>((k + 1) * h / strips);
}

const uint16_t* Zoomer::ShownPicture() const {
  if (!Built() || picture == nullptr) return nullptr;
  // Before the first cycle start both sets hold the start picture, which is still `next`.
  return FrameShown() ? picture->current : picture->next;
}

bool Zoomer::Frame() {
  if (!Built() || picture == nullptr) return true;
  if (stripRow == 0) {
    NewCycle();
    sentTiles = 0;
  }
  const uint32_t r = stripRow;
  const uint32_t end = StripEnd(r);
  picture->Expand(r, end - 1);
  picture->ConvertRows(2 * r, 2 * end - 1);
  const bool last = end >= halfHeight;
  if (SpreadsUploads() && !last) SendReadyTiles(2 * end);
  if (last && window.pictureFinished) window.pictureFinished(cycles);
  DrawFrame();
  if (last) UploadPicture();
  stripRow = end;
  if (stripRow >= halfHeight) {
    stripRow = 0;
    frame = 0;
    cycles += 1;
  }
  return true;
}

// At the screen pace a picture of many tiles would have its upload frames send several
// tiles each, the costliest frames of the cycle. The back set is not shown before the next
// cycle start, so a tile can go up as soon as the strips have made its rows: such a build
// sends the ready tiles a few at a time with the strips' frames, and the upload frames only
// what the last strips made. The frames, and what each one shows, stay the same.
bool Zoomer::SpreadsUploads() const { return pace == PaceMode::SCREEN && tilesPerUpload > 1; }

void Zoomer::SendTile() {
  plane.UploadTile(sentTiles % plane.columns, sentTiles / plane.columns, picture);
  // A point drawn with the new texture bound makes the driver take the upload now,
  // inside this frame, rather than at the next swap of the sets.
  glBegin(GL_POINTS);
  glVertex3f(0.0f, 0.0f, 0.0f);
  glEnd();
  sentTiles += 1;
}

// The display picture holds its first `rowsDone` rows of the next picture; the tiles they
// complete go up, no more a frame than the strips' share of the whole set.
void Zoomer::SendReadyTiles(uint32_t rowsDone) {
  const int strips = static_cast<int>(StripsPerCycle());
  const int share = (Tiles() + strips - 1) / strips;
  const int readyRows = std::min(plane.rows, static_cast<int>(rowsDone) / plane.tileHeight);
  const int ready = readyRows * plane.columns;
  for (int sent = 0; sent < share && sentTiles < ready; ++sent) SendTile();
}

// A tile per frame (a few at the screen pace), so that the uploads are spread evenly over
// the cycle's last frames. A build that spreads its uploads has sent all but the last tile
// rows already; the upload frames share the rest.
void Zoomer::UploadPicture() {
  if (SpreadsUploads()) {
    const int frames = static_cast<int>(UploadFrames());
    for (int f = 0; f < frames; ++f) {
      const int left = Tiles() - sentTiles;
      const int now = (left + (frames - f) - 1) / (frames - f);
      for (int t = 0; t < now; ++t) SendTile();
      DrawFrame();
    }
    return;
  }
  // Here no tile went up with the strips: they go up in row order from the first.
  int sent = 0;
  while (sentTiles < Tiles()) {
    SendTile();
    if (++sent == tilesPerUpload) {
      DrawFrame();
      sent = 0;
    }
  }
  if (sent != 0) DrawFrame();
}

void Zoomer::FollowCursor() {
  int32_t sourceX = 0;
  int32_t sourceY = 0;
  if (window.focusSource && window.focusSource(cycles, &sourceX, &sourceY)) {
    AimAt(sourceX, sourceY);
    return;
  }
  POINT cursor{};
  if (window.autopilot != nullptr) {
    cursor = window.autopilot->NextCursor(*picture, window.width, window.height);
  } else if (window.cursorHeld) {
    cursor = window.heldCursor;
  } else {
    GetCursorPos(&cursor);
    if (!window.fullScreen) ScreenToClient(window.hWnd, &cursor);
  }
  float sx = 0.0f;
  float sy = 0.0f;
  // A window without a client area (minimised) has no position to follow: hold the centre.
  if (window.width > 0 && window.height > 0) {
    sx = 2.0f * static_cast<float>(cursor.x) / static_cast<float>(window.width) - 1.0f;
    sy = 1.0f - 2.0f * static_cast<float>(cursor.y) / static_cast<float>(window.height);
  }
  sx = Clamp(sx, -0.5f, 0.5f);
  sy = Clamp(sy, -0.5f, 0.5f);
  const uint32_t halfWidth = picture->width / 2;
  const uint32_t halfRows = picture->height / 2;
  const int fx = static_cast<int>((sx + 0.5f) * static_cast<float>(halfWidth));
  const int fy = static_cast<int>((sy + 0.5f) * static_cast<float>(halfRows));
  AimAt(fx, fy);
}

// Places the source window (clamped by the picture) and aims the plane's drift at it.
void Zoomer::AimAt(int32_t focusX, int32_t focusY) {
  const uint32_t halfWidth = picture->width / 2;
  const uint32_t halfRows = picture->height / 2;
  picture->SetFocus(focusX, focusY);
  aimX = static_cast<float>(picture->focusX) / static_cast<float>(halfWidth) - 0.5f;
  aimY = static_cast<float>(picture->focusY) / static_cast<float>(halfRows) - 0.5f;
}

void Zoomer::NewCycle() {
  FollowCursor();
  if (window.cycleStarted) window.cycleStarted(cycles);
  plane.SwapSets();
  if (cycles >= 10) picture->StepCycle();
  rowsPerStrip = RowsForSpeed(speed, rowsPerStrip);
  const uint32_t frames = FramesPerCycle();
  zoom = static_cast<float>(std::pow(2.0, 1.0 / frames));
  if (frames != curveFrames) {
    BuildCurve(frames, zoom);
    curveFrames = frames;
  }
  const float a = PlaneAspect();
  aspect = a;
  planeHeight = 2.2f;
  planeWidth = 2.0f * a;
  centre = {};
  pathSteer = steer;
  if (pathSteer == SteerMode::CURVED) {
    p0 = {};
    p1 = {-2.0f * aimX * a, -2.2f * aimY};
    t0 = t1;
    t1 = {p1.x - p0.x, p1.y - p0.y};
  } else {
    velocity = {aimX * a * (2.0f - 2.0f * zoom), aimY * (2.0f - 2.0f * zoom) * 1.1f};
  }
  picture->Swap();
}

// The picture keeps its proportions on screen and starts 1.1 times as tall as the window.
float Zoomer::PlaneAspect() const {
  double windowAspect = 1.0;
  if (window.width > 0 && window.height > 0) {
    windowAspect = static_cast<double>(window.height) / window.width;
  }
  return static_cast<float>(static_cast<double>(picture->width) / picture->height *
                            windowAspect * 1.1);
}

float Zoomer::CoverScale() const {
  if (picture == nullptr || picture->height == 0) return 1.0f;
  const float a = PlaneAspect();
  return a > 0.0f && a < 1.0f ? 1.0f / a : 1.0f;
}

// A window resized in mid-cycle. Every horizontal length of the cycle's geometry is a
// multiple of the aspect it was set up with, so scaling them all by the change keeps the
// picture's proportions on screen and the path's end point on the source window, as if
// the cycle had started at the new size. A window without a client area (minimised) has
// no shape to follow.
void Zoomer::FollowWindowShape() {
  if (window.width <= 0 || window.height <= 0 || aspect == 0.0f) return;
  const float a = PlaneAspect();
  if (a == aspect) return;
  const float scale = a / aspect;
  planeWidth *= scale;
  centre.x *= scale;
  velocity.x *= scale;
  p0.x *= scale;
  p1.x *= scale;
  t0.x *= scale;
  t1.x *= scale;
  aspect = a;
}

// The cubic Hermite weights for every frame of a cycle, with the parameter u = factor^i - 1
// that also makes the straight path's steps grow with the plane.
void Zoomer::BuildCurve(uint32_t frames, float factor) {
  frames = std::min(frames, curveSize);
  for (uint32_t i = 0; i < frames; ++i) {
    const float u = static_cast<float>(std::pow(static_cast<double>(factor), i) - 1.0);
    const float u2 = u * u;
    const float u3 = u2 * u;
    const float w1 = 3.0f * u2 - 2.0f * u3;
    curve[i] = {1.0f - w1, w1, u3 - 2.0f * u2 + u, u3 - u2};
  }
}

Vec2 Zoomer::CurvePoint() const {
  const CurveWeights& w = curve[frame];
  return {w.w0 * p0.x + w.w1 * p1.x + w.w2 * t0.x + w.w3 * t1.x,
          w.w0 * p0.y + w.w1 * p1.y + w.w2 * t0.y + w.w3 * t1.y};
}

bool Zoomer::DrawFrame() {
  Pace();
  FollowWindowShape();
  const float left = centre.x - planeWidth * 0.5f;
  const float bottom = centre.y - planeHeight * 0.5f;
  plane.SetGeometry(left, bottom, left + planeWidth, bottom + planeHeight);
  if (window.planePlaced) window.planePlaced(left, bottom, left + planeWidth, bottom + planeHeight);
  plane.Draw();
  Present();
  Advance();
  return true;
}

void Zoomer::Present() {
  if (window.overlay) window.overlay();
  if (window.doubleBuffer) {
    SwapBuffers(window.hDC);
  } else if (!window.presentUnfinished) {
    glFinish();
  }
  NotePresent();
  if (window.presented) window.presented();
}

void Zoomer::Advance() {
  frame += 1;
  planeWidth *= zoom;
  planeHeight *= zoom;
  if (pathSteer == SteerMode::CURVED) {
    // After the last frame the next cycle start puts the plane back at the centre.
    if (frame < curveFrames) centre = CurvePoint();
  } else {
    centre.x += velocity.x;
    centre.y += velocity.y;
    velocity.x *= zoom;
    velocity.y *= zoom;
  }
}
