#pragma once
// A virtual cursor for runs where no one steers (the screen saver, --autopilot): at every
// cycle start it looks at the picture about to be shown and moves toward its most detailed
// part, so that the zoom does not dive into flat or black country. It only reads the
// picture; the synthesis is the same as under a real cursor at the same positions.

#include <array>
#include <cstdint>

#include "platform/win32_types.h"

class Pix16;

class Autopilot {
 public:
  // Candidate source windows per axis: their corners sit on a grid of cells, a window
  // covering half the cells each way.
  static constexpr int kCells = 16;
  static constexpr int kCorners = kCells / 2 + 1;
  // The most the cursor moves in one cycle, in cursor units (the allowed range is
  // -0.5..0.5 each way), so that the path bends gently instead of jumping.
  static constexpr float kMaxStep = 0.15f;
  // Cycles the cursor may stay within kStillRadius of one place before it must leave.
  static constexpr int kMaxDwell = 4;
  static constexpr float kStillRadius = 0.05f;

  // The client position for the cycle about to start: `picture`'s `next` is the picture that
  // is about to be shown. The client size turns the cursor units into pixels; a client area
  // without pixels gets its origin.
  POINT NextCursor(const Pix16& picture, int clientWidth, int clientHeight);

  // The cursor in units of the window's half size, right and up positive, within -0.5..0.5.
  float x = 0.0f;
  float y = 0.0f;
  // What the last choice found: the best window's score (0 for a flat picture).
  float lastBest = 0.0f;
  uint32_t cycles = 0;

 private:
  struct Cell {
    float detail = 0.0f;
    float meanV = 0.0f;
  };
  void MeasureCells(const Pix16& picture);
  float WindowScore(int cornerX, int cornerY) const;
  void ChooseTarget(float* tx, float* ty);
  bool SatStill() const;

  std::array<Cell, kCells * kCells> cells{};
  // Recent cursor positions, newest last, for the rule against sitting still.
  std::array<float, kMaxDwell> recentX{};
  std::array<float, kMaxDwell> recentY{};
  int recentCount = 0;
  float wanderAngle = 0.0f;
  // The last target, carried into the picture about to be shown.
  bool hasTarget = false;
  float targetX = 0.0f;
  float targetY = 0.0f;
};
