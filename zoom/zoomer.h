#pragma once
// The zoom engine: spreads the synthesis of each next picture over the frames of a cycle,
// grows and moves the drawn plane toward the focus, paces and presents the frames and keeps
// frame statistics. Everything that touches the plane needs the window's OpenGL context.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "platform/win32.h"
#include "zoom/modes.h"
#include "zoom/plane_grid.h"
#include "zoom/present_times.h"
#include "zoom/tex_plane.h"

class Autopilot;
class DebugConsole;
class Pix16;

// What the engine needs to know about the window it draws into. The shell copies the
// window's current values in before every frame.
struct ZoomWindow {
  int width = 0;   // client area, pixels
  int height = 0;
  bool fullScreen = false;  // cursor positions are then already client positions
  HWND hWnd = nullptr;
  HDC hDC = nullptr;
  bool doubleBuffer = false;  // present with SwapBuffers, otherwise glFinish
  // A cursor held at a client position instead of the pointer (used without a real pointer).
  bool cursorHeld = false;
  POINT heldCursor{};
  // When set, steers instead of the pointer and the held cursor: it picks each cycle's
  // cursor from the picture about to be shown. Not owned.
  Autopilot* autopilot = nullptr;
  // Called after every presented frame, for readers of the finished frame.
  std::function<void()> presented;
  // Called once the frame is drawn, before it is presented: what goes over the picture on
  // screen alone, never into what the picture is made of.
  std::function<void()> overlay;
  // Called with the plane's place for the frame (normalised device coordinates, the window
  // -1..1 both ways) just before the plane is drawn: a renderer readies the framebuffer the
  // frame goes into.
  std::function<void(float left, float bottom, float right, float top)> planePlaced;
  // When true, a single-buffered window's drawn frame goes to `presented` without glFinish:
  // a renderer that reads frames back on threads of its own waits for the driver there.
  bool presentUnfinished = false;
  // When set and it answers true, gives the picture coordinates of the source window's
  // corner for the cycle starting now (`cycle` = cycles), instead of any cursor: a flight
  // played back steers with the focus it recorded. The aim follows from it as from a cursor.
  std::function<bool(uint32_t cycle, int32_t* focusX, int32_t* focusY)> focusSource;
  // Called at every cycle start once the cycle's focus is set (picture->focusX/focusY).
  std::function<void(uint32_t cycle)> cycleStarted;
  // Called when the cycle's next picture is complete (after its last strip is expanded
  // and converted), before the frames that upload it.
  std::function<void(uint32_t cycle)> pictureFinished;
};

struct Vec2 {
  float x = 0.0f;
  float y = 0.0f;
};

// Weights of p0, p1, t0 and t1 for one frame of a cycle.
struct CurveWeights {
  float w0, w1, w2, w3;
};

class Zoomer {
 public:
  Zoomer() = default;
  ~Zoomer() { Destroy(); }
  Zoomer(const Zoomer&) = delete;
  Zoomer& operator=(const Zoomer&) = delete;

  // False for a null picture (the previous one is kept).
  bool SetImage(Pix16* image);
  // Builds the engine for a picture of 768x512, 1024x768 or 1280x1024; the window size plays
  // no part. Seeds and shows the start picture. False when no picture is attached, the
  // picture cannot be sized, the width is another one, or the plane cannot be made.
  bool Create(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight);
  // The renderer's way to build the engine for a picture of any even size of at least 4x4,
  // on the plane ChoosePlaneGrid cuts for the current context's textures (256-pixel tiles
  // for the three sizes above, so the same picture). False with *why for a size the plane
  // cannot take, nothing allocated then, or when the picture or the plane cannot be made.
  // `pace` holds for the whole build.
  bool CreateAtSize(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight,
                    std::string* why, PaceMode pace = PaceMode::DETAIL);
  // Writes the statistics of the build to the log (when one is attached and a cycle ran),
  // resets them, and releases the plane and the curve.
  void Destroy();
  // The build's statistics block as Destroy writes it, nothing destroyed and no OpenGL
  // call: for a run that ends without its shutdown. Nothing without a log or a cycle.
  void WriteStatistics() const;

  // Right after Create: grows the start picture by `count` cycles into its centre without
  // showing them, so that a run nobody watches begin (the screen saver) opens on a picture
  // instead of a speck. Nothing is drawn; the first cycle shows the grown picture.
  void GrowStart(uint32_t count);
  // The cycles an unwatched run (the screen saver, the autopilot) grows its start by: the
  // speck of the start fills the screen in about five.
  static constexpr uint32_t kGrownStartCycles = 6;
  // The cycles after which the start's speck has grown over the whole picture, with no
  // black left at its edges: the picture's larger side in powers of two (the speck doubles
  // every cycle, and its ragged edge needs the last one or two).
  static uint32_t FilledStartCycles(uint32_t pictureWidth, uint32_t pictureHeight);
  // A build of the screen detail comes with every new window size, so it opens on a picture
  // grown until the start's speck, about doubling in width each cycle, spans the whole
  // picture: at least as many cycles as an unwatched run's start, more for wider pictures
  // (9 at 768 pixels, 12 at 4608; the growing takes about a second there).
  static uint32_t ScreenGrownCycles(uint32_t pictureWidth);

  void SetSpeed(uint32_t value);    // clamped to 1..4, used from the next cycle
  void SetSteer(SteerMode mode);    // the path of the next cycle follows it
  void SetFilter(FilterMode mode);  // applied to every texture of both sets
  void SetSync(SyncMode mode);
  void SetClockRate(float rate);    // frames per second for CLOCK pacing; <= 0 ignored

  // One strip of the next picture and one paced frame, or, after the last strip, the
  // upload of every tile with a frame each. Always true; does nothing on an unbuilt engine.
  bool Frame();

  // Cycle steps, public so that the cycle can be examined step by step.
  void FollowCursor();
  void AimAt(int32_t focusX, int32_t focusY);
  void NewCycle();
  void BuildCurve(uint32_t frames, float factor);
  Vec2 CurvePoint() const;
  bool DrawFrame();
  void Pace();

  // Frames stop for a while (pause, background, a menu or a box): the time until the next
  // present is no frame interval and is left out of the statistics.
  void BreakTiming() { presents.Break(); }

  // The scale about the window's centre at which the plane starts as wide as the window when
  // the window is wider than the picture shows; 1 otherwise. A host that must fill its window
  // draws at this scale, cropping a little of the picture's top and bottom instead of showing
  // black at its sides. Nothing the engine computes depends on it. Taken from the window's
  // size now, it holds for the next frame, the first of a build and one after a resize too.
  float CoverScale() const;

  bool Built() const { return curve != nullptr; }
  // The HSV picture the drawn texture set was made from: the start picture until the first
  // cycle starts, then each cycle's source picture, still after its next picture has been
  // uploaded (the sets swap at the next cycle start). Null on an unbuilt engine. After
  // GrowStart the grown picture is the one named, though the plane shows it only from the
  // first cycle start on.
  const uint16_t* ShownPicture() const;
  // Whether a frame of this build has been presented (the first Frame after Create does).
  bool FrameShown() const { return cycles != 0 || stripRow != 0; }
  int Tiles() const { return plane.Tiles(); }
  // Frames in a cycle at the current strip height.
  uint32_t FramesPerCycle() const;
  // The strips and the upload frames of a cycle at the current strip height.
  uint32_t StripsPerCycle() const;
  uint32_t UploadFrames() const;
  // Frames in a cycle of a build of that pace, half height and tile count at a speed.
  static uint32_t CycleFrames(PaceMode pace, uint32_t halfHeight, int tiles, uint32_t speed);
  // The screen pace keeps a cycle near the 768x512 picture's: no more strips than its half
  // height in rows of the speed's strip, and about its six upload frames.
  static constexpr uint32_t kSteadyHalfHeight = 256;
  static constexpr int kSteadyUploadFrames = 6;
  static int TilesPerUpload(PaceMode pace, int tiles);
  // One past the last source row of the strip that starts at `row`; the picture's rows may
  // end before it.
  uint32_t StripEnd(uint32_t row) const;

  // Settings.
  uint32_t speed = 0;
  SteerMode steer = SteerMode::LINEAR;
  SyncMode sync = SyncMode::CHRONO;
  FilterMode filter = FilterMode::NEAREST;
  uint32_t clockTicks = 10000;
  uint32_t chronoTicks = 1000;

  // Links.
  Pix16* picture = nullptr;
  TexPlane plane;
  FILE* log = nullptr;
  // Whether the statistics in the log are followed by the intervals between presents.
  bool frameTimes = false;
  // The program's debug console for the engine's and its plane's failure lines; not owned,
  // set by the shell; none means they go unreported.
  DebugConsole* console = nullptr;
  ZoomWindow window;
  // The swap-interval entry point that the OpenGL set-up found for the current context
  // (WGL_EXT_swap_control), or null; the shell hands it over before SetSync.
  PFNWGLSWAPINTERVALEXTPROC swapInterval = nullptr;

  // Cycle state.
  uint32_t cycles = 0;
  uint32_t frame = 0;
  uint32_t stripRow = 0;
  uint32_t rowsPerStrip = 1;
  uint32_t halfHeight = 0;
  uint32_t curveFrames = 0;
  // This build's pace, and the tiles each upload frame would send (1 at the DETAIL pace); a
  // build where that is more sends most of them with the strips' frames instead.
  PaceMode pace = PaceMode::DETAIL;
  int tilesPerUpload = 1;
  // Tiles of the next picture already in the back set this cycle, in row order: a build that
  // spreads its uploads sends each tile row once the strips have made its rows.
  int sentTiles = 0;
  // Cycles GrowStart grew this build's start picture by (0 after Create).
  uint32_t grownCycles = 0;
  // The steering the running cycle's path was set up for; a change of steer waits for the
  // next cycle so that the plane never leaves its path in mid-cycle.
  SteerMode pathSteer = SteerMode::LINEAR;

  // Geometry, in normalised device coordinates.
  float aimX = 0.0f;
  float aimY = 0.0f;
  float planeWidth = 0.0f;
  float planeHeight = 0.0f;
  float zoom = 0.0f;
  Vec2 centre;
  Vec2 velocity;
  Vec2 p0, p1, t0, t1;
  // The plane's width in units of its height, as the cycle's geometry was set up for:
  // (picture width / height) x (window height / width) x 1.1.
  float aspect = 0.0f;
  std::unique_ptr<CurveWeights[]> curve;
  uint32_t curveSize = 0;

  // Timing, in counter ticks.
  int64_t lastTime = 0;
  int64_t now = 0;
  uint32_t elapsed = 0;
  uint32_t minTicks = 4294967295u;
  uint32_t maxTicks = 0;
  float seconds = 1e-6f;
  uint32_t chronoCount = 0;
  uint32_t chronoSum = 0;
  // Cycles whose upload frames were measured; the average rate is taken over these only.
  uint32_t measuredCycles = 0;
  // The waits sleep until this many ticks before the due time and poll the counter for the
  // rest, so that a late wake-up still starts the frame on time. Learnt from how late the
  // sleeps wake (a peak that decays), within fixed bounds.
  uint32_t wakeMargin = 20000;
  uint32_t latePeak = 10000;
  // The intervals between presents in every pacing mode, for the statistics.
  PresentTimes presents;

 private:
  bool Build(int pictureWidth, int pictureHeight, const PlaneGrid* grid, PaceMode buildPace);
  void ResetStatistics();
  void UploadPicture();
  bool SpreadsUploads() const;
  void SendTile();
  void SendReadyTiles(uint32_t rowsDone);
  void Present();
  void Advance();
  void MeasureUploadFrame();
  void SleepThroughMost(uint32_t ticks);
  void LearnLateness(int64_t late);
  void WaitUntil(uint32_t ticks);
  void NotePresent();
  void WritePresentFigures() const;
  float PlaneAspect() const;
  void FollowWindowShape();
};
