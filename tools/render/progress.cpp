#include "tools/render/progress.h"

#include <cstdio>

Progress::Progress(bool quiet, int total) : quiet(quiet), total(total), start(Clock::now()) {}

void Progress::Update(int done) {
  const Clock::time_point now = Clock::now();
  if (quiet || (done != total && now - shown < std::chrono::milliseconds(250))) return;
  shown = now;
  std::fprintf(stderr, "\rzoomscape-render: %d/%d frames, %.1f fps", done, total, Rate(done));
  if (done == total) std::fputc('\n', stderr);
}

double Progress::Rate(int done) const {
  const double s = std::chrono::duration<double>(Clock::now() - start).count();
  return s > 0 ? done / s : 0.0;
}
