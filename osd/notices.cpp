/*
 * Turns the outcome of a command into a short text and keeps one such text with its time span.
 * Show replaces text and span together; Text and Opacity both ask Showing first, so an expired
 * notice reads as empty and transparent without a call to Clear.
 */
#include "osd/notices.h"

#include <algorithm>

std::string SpeedNotice(uint32_t speed) {
  if (speed <= 1) return "slowest";
  if (speed >= 4) return "fastest";
  return "speed " + std::to_string(speed) + " of 4";
}

std::string PauseNotice(bool paused) { return paused ? "paused" : "going on"; }

std::string AutopilotNotice(bool on) { return on ? "autopilot on" : "autopilot off"; }

std::string ScreenshotNotice(bool saved, const std::string& pathOrReason) {
  return saved ? "screenshot saved\n" + pathOrReason : "no screenshot: " + pathOrReason;
}

std::string SettingsNotice(bool saved, const std::string& pathOrReason) {
  return saved ? "settings saved\n" + pathOrReason : "settings not saved: " + pathOrReason;
}

std::string MenuNotice(bool on) {
  return on ? "menu on" : "menu off\nclick the top-left corner to turn it on";
}

void Notices::Show(const std::string& text, double now, double seconds) {
  text_ = text;
  from_ = now;
  until_ = now + seconds;
}

void Notices::Clear() {
  text_.clear();
  from_ = until_ = 0.0;
}

bool Notices::Showing(double now) const {
  return !text_.empty() && now >= from_ && now < until_;
}

const std::string& Notices::Text(double now) const {
  // Static, because the caller receives a reference that must outlive this call.
  static const std::string kNone;
  return Showing(now) ? text_ : kNone;
}

float Notices::Opacity(double now) const {
  if (!Showing(now)) return 0.0f;
  const double left = until_ - now;
  // A notice shorter than the usual fade fades over its whole stay, so it still starts at 1.
  // Showing has ruled out an empty span, so the division below never meets zero.
  const double fade = std::min(kNoticeFadeSeconds, until_ - from_);
  if (left >= fade) return 1.0f;
  return static_cast<float>(left / fade);
}
