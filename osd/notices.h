#pragma once
// Short notices over the picture: a word on what a key or a command just did, shown for a
// moment and then faded out, and a hint for the first seconds of a run. Texts and timing
// only, with the time given by the caller in seconds, so that any front end (the window,
// a web page) says the same things for the same time; drawing them is notice_draw.h's.

#include <cstdint>
#include <string>

// How long a notice stays, the fade at its end, and how long the start's hint stays.
inline constexpr double kNoticeSeconds = 1.5;
inline constexpr double kNoticeFadeSeconds = 0.3;
inline constexpr double kHintSeconds = 6.0;

// The hint for the first seconds (UTF-8, with a middle dot).
inline constexpr const char* kHintText = "right click: menu \xC2\xB7 F1: keys";

// The speed after an arrow key or a menu command, 1 to 4: "slowest", "speed 2 of 4",
// "speed 3 of 4", "fastest".
std::string SpeedNotice(uint32_t speed);
// "paused" or "going on".
std::string PauseNotice(bool paused);
// "autopilot on" or "autopilot off".
std::string AutopilotNotice(bool on);
// "screenshot saved" and its path on a line of its own, or "no screenshot: " and why.
std::string ScreenshotNotice(bool saved, const std::string& pathOrReason);
// "settings saved" and the file on a line of its own, or "settings not saved: " and why.
std::string SettingsNotice(bool saved, const std::string& pathOrReason);
// The menu after a click on the top-left pixel: "menu on", or "menu off" with the way back.
std::string MenuNotice(bool on);

// The one notice on screen: a new one replaces the one before at once.
class Notices {
 public:
  void Show(const std::string& text, double now, double seconds = kNoticeSeconds);
  void Clear();
  // Whether a notice is on screen at `now`.
  bool Showing(double now) const;
  // The notice on screen at `now` (empty when none) and its opacity, 1 until the fade at
  // its end, then down to 0.
  const std::string& Text(double now) const;
  float Opacity(double now) const;

 private:
  std::string text_;
  double from_ = 0.0;
  double until_ = 0.0;
};
