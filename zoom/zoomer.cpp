// Set-up, settings and statistics of the zoom engine.
#include "zoom/zoomer.h"

#include <algorithm>

#include <new>
#include <string>

#include "image/pix16.h"
#include "diag/debug_console.h"
#include "zoom/choices.h"
#include "zoom/timer.h"

namespace {

constexpr int kTileSize = 256;

// The plane's tile grid follows from the picture width alone.
bool GridForWidth(int pictureWidth, PlaneGrid* grid) {
  switch (pictureWidth) {
    case 768: *grid = {3, 2, kTileSize, kTileSize}; return true;
    case 1024: *grid = {4, 3, kTileSize, kTileSize}; return true;
    case 1280: *grid = {5, 4, kTileSize, kTileSize}; return true;
    default: return false;
  }
}

// The pictures of the three detail levels keep the plane's own texel format, as they always
// had it; any other size lets the driver keep the texels as they come.
GLint StorageFor(int pictureWidth, int pictureHeight) {
  for (const Choice& level : kDetailChoices) {
    if (level.width == pictureWidth && level.height == pictureHeight) return GL_RGB5_A1;
  }
  return GL_RGBA;
}

}  // namespace

int Zoomer::TilesPerUpload(PaceMode pace, int tiles) {
  if (pace != PaceMode::SCREEN || tiles <= kSteadyUploadFrames) return 1;
  return (tiles + kSteadyUploadFrames - 1) / kSteadyUploadFrames;
}

bool Zoomer::SetImage(Pix16* image) {
  if (image == nullptr) return false;
  picture = image;
  return true;
}

bool Zoomer::Create(int /*windowWidth*/, int /*windowHeight*/, int pictureWidth,
                    int pictureHeight) {
  PlaneGrid grid;
  const bool known = GridForWidth(pictureWidth, &grid);
  return Build(pictureWidth, pictureHeight, known ? &grid : nullptr, PaceMode::DETAIL);
}

bool Zoomer::CreateAtSize(int /*windowWidth*/, int /*windowHeight*/, int pictureWidth,
                          int pictureHeight, std::string* why, PaceMode buildPace) {
  if (picture == nullptr) {
    *why = "no picture attached";
    return false;
  }
  if (pictureWidth % 2 != 0 || pictureHeight % 2 != 0) {
    *why = "the picture's width and height must be even";
    return false;
  }
  PlaneGrid grid;
  if (!ChoosePlaneGrid(pictureWidth, pictureHeight, CurrentTileLimits(), &grid, why)) return false;
  if (!Build(pictureWidth, pictureHeight, &grid, buildPace)) {
    *why = "the picture or its plane cannot be made at " + std::to_string(pictureWidth) + "x" +
           std::to_string(pictureHeight);
    return false;
  }
  return true;
}

// The picture is sized and seeded before the grid is looked at, as the window has always
// done; no grid refuses the size there.
bool Zoomer::Build(int pictureWidth, int pictureHeight, const PlaneGrid* grid,
                   PaceMode buildPace) {
  if (picture == nullptr) return false;
  Destroy();
  if (pictureWidth < 0 || pictureHeight < 0) return false;
  if (!picture->SetSize(static_cast<uint32_t>(pictureWidth),
                        static_cast<uint32_t>(pictureHeight))) {
    return false;
  }
  picture->Fill(Pix16::FILL_CENTRE);
  picture->SetCyclePeriods(3, 5, 7);
  picture->ConvertAll();
  if (grid == nullptr) return false;
  plane.console = console;
  plane.storage = StorageFor(pictureWidth, pictureHeight);
  if (!plane.Create(grid->columns, grid->rows, grid->tileWidth, grid->tileHeight, picture)) {
    if (console != nullptr) {
      console->Printf("Zoomer::Create() : TexPlane::Create() failure \n");
    }
    return false;
  }
  halfHeight = static_cast<uint32_t>(pictureHeight) / 2;
  curveSize = static_cast<uint32_t>(plane.Tiles()) + halfHeight;
  curve.reset(new (std::nothrow) CurveWeights[curveSize]);
  if (!curve) {
    curveSize = 0;
    plane.Destroy();
    return false;
  }
  curveFrames = 0;
  pace = buildPace;
  tilesPerUpload = TilesPerUpload(pace, plane.Tiles());
  // Without room for the present times the engine still runs; it only reports less.
  presents.Create(counterFrequency);
  aimX = aimY = 0.0f;
  aspect = 0.0f;  // set by the first cycle start
  frame = stripRow = cycles = 0;
  grownCycles = 0;
  return true;
}

uint32_t Zoomer::FilledStartCycles(uint32_t pictureWidth, uint32_t pictureHeight) {
  const uint64_t side = std::max(pictureWidth, pictureHeight);
  uint32_t cycles = 0;
  while ((uint64_t{1} << cycles) < side) ++cycles;
  return cycles;
}

uint32_t Zoomer::ScreenGrownCycles(uint32_t pictureWidth) {
  uint32_t cycles = 1;
  while ((2u << cycles) < pictureWidth) ++cycles;
  return std::max(kGrownStartCycles, cycles);
}

void Zoomer::GrowStart(uint32_t count) {
  if (!Built() || picture == nullptr || cycles != 0 || stripRow != 0) return;
  for (uint32_t i = 0; i < count; ++i) {
    picture->SetFocus(static_cast<int32_t>(picture->width / 4),
                      static_cast<int32_t>(picture->height / 4));
    picture->Swap();
    picture->Expand(0, halfHeight - 1);
  }
  picture->ConvertAll();
  grownCycles += count;
  // Into the set the first cycle start brings to the front.
  for (int row = 0; row < plane.rows; ++row) {
    for (int column = 0; column < plane.columns; ++column) plane.UploadTile(column, row, picture);
  }
}

void Zoomer::Destroy() {
  if (log != nullptr && cycles != 0) WriteStatistics();
  ResetStatistics();
  frame = stripRow = cycles = 0;
  plane.Destroy();
  curve.reset();
  curveSize = 0;
  curveFrames = 0;
  presents.Release();
}

void Zoomer::ResetStatistics() {
  minTicks = 4294967295u;
  maxTicks = 0;
  seconds = 1e-6f;
  measuredCycles = 0;
}

// Two lines and a blank line. Only CHRONO pacing measures upload frames: a build paced
// otherwise has none to report, and printing the reset values would pass them off as
// figures, so its second line says so instead. The present times, measured in every mode,
// follow the block when they are asked for.
void Zoomer::WriteStatistics() const {
  if (log == nullptr || cycles == 0) return;
  const Pix16& pix = *picture;
  std::fprintf(log, "Zoomer: pix %dx%d \n", static_cast<int>(pix.width),
               static_cast<int>(pix.height));
  if (measuredCycles == 0) {
    std::fprintf(log, "  %d cycles, no upload frame timing was measured \n\n",
                 static_cast<int>(cycles));
  } else {
    const double average = 1.0 / (static_cast<double>(seconds) / measuredCycles);
    std::fprintf(log, "  %d cycles, %6.3f fps average, ", static_cast<int>(cycles), average);
    std::fprintf(log, "frame min %6.3f, max %6.3f msec \n\n",
                 static_cast<double>(minTicks * secondsPerTick * 1000.0f),
                 static_cast<double>(maxTicks * secondsPerTick * 1000.0f));
  }
  if (!frameTimes) return;
  WritePresentFigures();
  std::fprintf(log, "\n");
}

// How smooth the run really was, taken where each frame was presented: the shown-frame
// rate and the spread of the intervals about the period the pacing aims at (the median
// where it aims at none).
void Zoomer::WritePresentFigures() const {
  PresentTimes::Summary s;
  const double period = sync == SyncMode::CLOCK ? static_cast<double>(clockTicks) : 0.0;
  if (!presents.Summarise(period, &s)) {
    std::fprintf(log, "  presents: too few to time \n");
    return;
  }
  std::fprintf(log, "  presents: %u intervals, %6.3f fps, interval p50 %6.3f msec \n",
               s.intervals, s.fps, s.medianMs);
  std::fprintf(log, "  deviation from %6.3f msec: p99 %6.3f, max %6.3f msec \n", s.periodMs,
               s.p99DeviationMs, s.maxDeviationMs);
}

void Zoomer::SetSpeed(uint32_t value) {
  if (value == 0) value = 1;
  if (value > 4) value = 4;
  speed = value;
}

void Zoomer::SetSteer(SteerMode mode) { steer = mode; }

void Zoomer::SetFilter(FilterMode mode) {
  filter = mode;
  const GLint glFilter = mode == FilterMode::NEAREST ? GL_NEAREST : GL_LINEAR;
  if (!plane.names) return;
  for (int i = 0; i < 2 * plane.Tiles(); ++i) {
    glBindTexture(GL_TEXTURE_2D, plane.names[i]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, glFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, glFilter);
  }
}
