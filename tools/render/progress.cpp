/*
 * Turns a count of finished frames and a clock reading into one line of text that is rewritten in
 * place. Update and Stopped work out the seconds since the start and build the text; Show prints
 * it and keeps its length for the next call. The rate is an average since the start, so the time
 * left follows a change of speed slowly.
 */
#include "tools/render/progress.h"

#include <algorithm>
#include <cmath>

namespace {

// Whole seconds under two minutes, then minutes and seconds, then hours and minutes.
std::string Duration(double seconds) {
  // Rounded before the unit is chosen: 119.6 becomes 120 and prints as "2 min 0 s".
  const long s = std::lround(std::max(seconds, 0.0));
  char text[48];
  if (s < 120) {
    std::snprintf(text, sizeof text, "%ld s", s);
  } else if (s < 7200) {
    std::snprintf(text, sizeof text, "%ld min %ld s", s / 60, s % 60);
  } else {
    std::snprintf(text, sizeof text, "%ld h %ld min", s / 3600, s / 60 % 60);
  }
  return text;
}

}  // namespace

Progress::Progress(bool quiet, int total, FILE* out) : Progress(quiet, total, out, Clock::now()) {}

Progress::Progress(bool quiet, int total, FILE* out, Clock::time_point start)
    : quiet(quiet), total(total), out(out), start(start) {}

std::string Progress::Line(int done, int total, double seconds) {
  // With no time passed the rate is 0, which also leaves out the time left and its division.
  const double rate = seconds > 0 ? done / seconds : 0.0;
  std::string line = std::to_string(done) + "/" + std::to_string(total) + " frames, ";
  char figure[32];
  std::snprintf(figure, sizeof figure, "%.1f fps", rate);
  line += figure;
  if (rate > 0) line += ", " + Duration((total - done) / rate) + " left";
  return line;
}

void Progress::Update(int done, Clock::time_point now) {
  if (quiet) return;
  // The first call and the last frame get through however short the gap.
  if (done != total && shownOnce && now - shown < std::chrono::milliseconds(250)) return;
  shownOnce = true;
  shown = now;
  const double seconds = std::chrono::duration<double>(now - start).count();
  Show("zoomscape-render: " + Line(done, total, seconds));
  if (done == total) std::fputc('\n', out);
}

void Progress::Stopped(int done, Clock::time_point now) {
  if (quiet) return;
  const double seconds = std::chrono::duration<double>(now - start).count();
  char rate[32];
  std::snprintf(rate, sizeof rate, "%.1f fps", seconds > 0 ? done / seconds : 0.0);
  Show("zoomscape-render: " + std::to_string(done) + "/" + std::to_string(total) + " frames, " + rate +
       ", stopped");
  std::fputc('\n', out);
}

void Progress::Show(const std::string& line) {
  // A shorter line than the one before is padded, so that none of the old one stays.
  const size_t pad = shownLength > line.size() ? shownLength - line.size() : 0;
  // The width argument turns the empty string into `pad` spaces.
  std::fprintf(out, "\r%s%*s", line.c_str(), static_cast<int>(pad), "");
  shownLength = line.size();
}
