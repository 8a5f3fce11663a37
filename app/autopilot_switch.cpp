/*
 * Folds pointer reports into flags from which Steers derives its answer on demand; no clock is
 * read here, so PointerAt and Steers must be given times of the same clock.
 */
#include "app/autopilot_switch.h"

void AutopilotSwitch::Start(AutopilotStart start) {
  *this = AutopilotSwitch{};
  on_ = start != AutopilotStart::Off;
  onlyIdle_ = start == AutopilotStart::Idle;
}

bool AutopilotSwitch::Toggle() {
  on_ = !on_;
  moved_ = false;
  return on_;
}

bool AutopilotSwitch::Steers(double now) const {
  if (!on_) return false;
  if (!onlyIdle_) return true;
  return !moved_ || !inside_ || now - lastMove_ >= kIdleSeconds;
}

void AutopilotSwitch::PointerAt(int x, int y, double now) {
  inside_ = true;
  // An announced move is used up by one matching report; a report elsewhere leaves it pending and,
  // if the position changed, counts as the user's.
  const bool programs = programMove_ && x == programX_ && y == programY_;
  if (programs) programMove_ = false;
  const bool same = known_ && x == lastX_ && y == lastY_;
  if (known_ && !programs && !same) {
    moved_ = true;
    lastMove_ = now;
  }
  known_ = true;
  lastX_ = x;
  lastY_ = y;
}

void AutopilotSwitch::PointerLeft() { inside_ = false; }

void AutopilotSwitch::ProgramMoves(int x, int y) {
  programMove_ = true;
  programX_ = x;
  programY_ = y;
}

void AutopilotSwitch::Forget() { known_ = false; }
