#pragma once
// Who steers, the pointer or the autopilot. "a" switches the autopilot on and off in every
// run. --autopilot starts a run with it on; --autopilot idle with it on only while nobody
// steers: until the pointer first moves inside the window, while the pointer is outside
// the window, and from kIdleSeconds after its last move. The pointer takes over the moment
// it moves inside the window. Only moves the user made count: the window appearing under
// a pointer that stays still, and the program's own moves of the pointer, are no moves.

enum class AutopilotStart { Off, Always, Idle };

class AutopilotSwitch {
 public:
  static constexpr double kIdleSeconds = 10.0;

  // At every start of a run.
  void Start(AutopilotStart start);
  // The "a" key: off becomes on and on off; true when it is now on. Switched on, it steers
  // at once, also when it steers only while nobody does, until the pointer next moves.
  bool Toggle();
  bool On() const { return on_; }
  // Whether it steers at `now` (seconds, on any clock the caller keeps).
  bool Steers(double now) const;

  // The pointer over the client area at (x, y), told by a move message at `now`.
  void PointerAt(int x, int y, double now);
  // The pointer left the client area; coming back in is a move.
  void PointerLeft();
  // The program is about to put the pointer on (x, y) of the client area itself.
  void ProgramMoves(int x, int y);
  // A new window or a new build of the engine: the next position told is where the pointer
  // was found, not a move.
  void Forget();

 private:
  bool on_ = false;
  bool onlyIdle_ = false;
  // Whether the user has moved the pointer since the autopilot last took over, and when.
  bool moved_ = false;
  double lastMove_ = 0.0;
  bool inside_ = false;
  bool known_ = false;
  int lastX_ = 0;
  int lastY_ = 0;
  bool programMove_ = false;
  int programX_ = 0;
  int programY_ = 0;
};
