// Screenshots against the fake platform with a real OpenGL context: the names and the folder,
// the keys that take them, and the whole picture against what the drawn textures hold.

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/file_paths.h"
#include "app/menu_resource.h"
#include "app/program.h"
#include "app/screenshot.h"
#include "app/shell.h"
#include "app/tests/temp_folder.h"
#include "platform/fake/fake_control.h"
#include "platform/testgl/offscreen_gl.h"
#include "platform/win32.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> ShotFiles(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("zoomscape-", 0) == 0) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

struct Png {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // rows from the top
};

bool ReadPng(const fs::path& path, Png* png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  png->width = static_cast<int>(image.width);
  png->height = static_cast<int>(image.height);
  png->rgb.resize(PNG_IMAGE_SIZE(image));
  return png_image_finish_read(&image, nullptr, png->rgb.data(), 0, nullptr) != 0;
}

// The one name in `after` that is not in `before`; empty when there is none.
std::string Added(const std::vector<std::string>& before, const std::vector<std::string>& after) {
  for (const std::string& name : after)
    if (std::find(before.begin(), before.end(), name) == before.end()) return name;
  return "";
}

std::tm Moment(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

TEST(ShotNames, AreTheLocalTimeWithANumberFromTheSecondFileOfASecondOn) {
  struct Case {
    std::tm when;
    int number;
    const char* name;
  };
  const Case cases[] = {
      {Moment(2026, 1, 2, 3, 4, 5), 1, "zoomscape-20260102-030405.png"},
      {Moment(2026, 1, 2, 3, 4, 5), 2, "zoomscape-20260102-030405-2.png"},
      {Moment(1999, 12, 31, 23, 59, 59), 13, "zoomscape-19991231-235959-13.png"},
  };
  for (const Case& c : cases) EXPECT_EQ(ShotName(c.when, c.number), c.name);
}

TEST(ShotNames, ATakenNameIsNeverReplacedAndTheNextNumberIsClaimed) {
  TempFolder folder;
  std::time_t when = std::time(nullptr);
  std::tm local{};
  localtime_r(&when, &local);
  const std::string first = ShotName(local, 1);
  { std::ofstream(folder.path / first) << "someone's"; }
  FilePaths paths;
  paths.shots = (folder.path / "shots").string();  // made by MakeShotFolder, not here
  std::string path, error;
  EXPECT_FALSE(ReserveShotFile(paths, when, &path, &error));
  EXPECT_EQ(error, "cannot write " + paths.shots + "/" + first + ": No such file or directory");
  paths.shots = folder.path.string();
  const std::string expected[] = {ShotName(local, 2), ShotName(local, 3), ShotName(local, 4)};
  for (const std::string& name : expected) {
    ASSERT_TRUE(ReserveShotFile(paths, when, &path, &error)) << error;
    EXPECT_EQ(path, (folder.path / name).string());
    EXPECT_EQ(fs::file_size(path), 0u);
  }
  EXPECT_EQ(ReadFile(folder.path / first), "someone's");
  // Without a folder of their own the shots go to the current one, by name alone.
  ASSERT_TRUE(ReserveShotFile(FilePaths{}, when, &path, &error)) << error;
  EXPECT_EQ(path, ShotName(local, 5));
}

class Shots : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    ClearResources();
    ResetShellForTests();
    fake::SetSleepAdvance(100000);
    gl = std::make_unique<OffscreenGL>(1024, 768);
    ASSERT_TRUE(gl->ok()) << gl->failure();
    ASSERT_TRUE(RegisterMenuResources());
    ASSERT_TRUE(glwindow.Init(WndProc, "zoomscape", nullptr, nullptr));
    shell.settings = Settings{};
    ASSERT_TRUE(SetDisplayMode(shell.settings));
    ASSERT_TRUE(CreateZoomer(shell.settings));
    Pump();
  }

  void TearDown() override {
    ResetShellForTests();
    gl.reset();
  }

  void Pump() {
    MSG msg{};
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) continue;
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }

  // A key press as the backend posts it: a repeat has bit 30 set.
  void Press(UINT key, bool shift = false, bool repeat = false) {
    if (shift) fake::PostInput(nullptr, WM_KEYDOWN, VK_SHIFT, 1);
    fake::PostInput(nullptr, WM_KEYDOWN, key, repeat ? (1 | (1 << 30)) : 1);
    if (shift) fake::PostInput(nullptr, WM_KEYUP, VK_SHIFT, 1 | (1u << 31));
    Pump();
  }

  TempFolder folder;
  std::unique_ptr<OffscreenGL> gl;
};

TEST_F(Shots, F12AndPrintScreenTakeTheFrameAndWithShiftThePictureOtherKeysNone) {
  struct Case {
    const char* what;
    UINT key;
    bool shift;
    bool repeat;
    int width, height;  // 0: no file
  };
  const Case cases[] = {
      {"F12", VK_F12, false, false, 640, 480},
      {"PrintScreen", VK_SNAPSHOT, false, false, 640, 480},
      {"Shift+F12", VK_F12, true, false, 768, 512},
      {"Shift+PrintScreen", VK_SNAPSHOT, true, false, 768, 512},
      {"F12 held down", VK_F12, false, true, 0, 0},
      {"F1", VK_F1, false, false, 0, 0},
      {"Shift+F10", 0x79, true, false, 0, 0},
  };
  IdleFrame();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> before = ShotFiles(folder.path);
    const std::string consoleBefore = fake::ConsoleOutput();
    Press(c.key, c.shift, c.repeat);
    const std::vector<std::string> after = ShotFiles(folder.path);
    if (c.width == 0) {
      EXPECT_EQ(after, before);
      EXPECT_EQ(fake::ConsoleOutput(), consoleBefore);
      continue;
    }
    ASSERT_EQ(after.size(), before.size() + 1);
    const std::string added = Added(before, after);
    Png png;
    ASSERT_TRUE(ReadPng(folder.path / added, &png));
    EXPECT_EQ(png.width, c.width);
    EXPECT_EQ(png.height, c.height);
    const std::string line = "screenshot " + added + ", " +
                             (c.shift ? "the whole picture" : "the frame") + " " +
                             std::to_string(c.width) + "x" + std::to_string(c.height) + " \n";
    EXPECT_EQ(fake::ConsoleOutput().substr(consoleBefore.size()), line);
  }
  EXPECT_TRUE(glwindow.active);  // nothing else changed
  EXPECT_EQ(shell.settings.Speed, 2);
}

// What the driver holds in the buffer frames are drawn to, as 8-bit RGB rows from the top.
std::vector<uint8_t> DrawnBuffer(int width, int height) {
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
  for (int y = 0; y < height; ++y) {
    glReadPixels(0, y, width, 1, GL_RGB, GL_UNSIGNED_BYTE, row.data());
    std::copy(row.begin(), row.end(), &rgb[static_cast<size_t>(height - 1 - y) * width * 3]);
  }
  return rgb;
}

// A driver may leave anything in the drawing buffer once a frame is presented; the frame
// shot must still be the frame presented, drawn again, not what the buffer holds by then.
TEST_F(Shots, TheFrameIsThePresentedFrameWhateverTheBufferHoldsAfterIt) {
  picture.seed = 20261223;
  ASSERT_TRUE(zoomer.Create(640, 480, 768, 512));
  POINT centre{320, 240};
  ClientToScreen(glwindow.hWnd, &centre);
  fake::SetCursor(centre.x, centre.y);
  for (int i = 0; i < 7 * 128 + 30; ++i) IdleFrame();
  glFinish();
  const std::vector<uint8_t> presented = DrawnBuffer(640, 480);
  glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  const std::vector<std::string> before = ShotFiles(folder.path);
  Press(VK_F12);
  Png png;
  ASSERT_TRUE(ReadPng(folder.path / Added(before, ShotFiles(folder.path)), &png));
  ASSERT_EQ(png.width, 640);
  ASSERT_EQ(png.height, 480);
  size_t differing = 0;
  for (size_t i = 0; i < presented.size(); ++i) differing += png.rgb[i] != presented[i];
  EXPECT_EQ(differing, 0u);
  EXPECT_NE(std::count(presented.begin(), presented.end(), presented[0]),
            static_cast<std::ptrdiff_t>(presented.size()));
}

// A window wider than the picture shows (16:9 for a 3:2 picture, as a fullscreen mode the
// display lacks gives on a 1920 x 1080 screen): every frame covers it to its sides, with
// the pointer at its left edge too, and the frame shot is that frame.
TEST_F(Shots, AWindowWiderThanThePictureShowsIsFilledInEveryFrame) {
  constexpr int kWidth = 1024, kHeight = 576;
  ASSERT_TRUE(glwindow.Windowed(kWidth, kHeight));
  Pump();
  ASSERT_EQ(glwindow.width, kWidth);
  picture.seed = 20261223;
  ASSERT_TRUE(zoomer.Create(kWidth, kHeight, 768, 512));
  zoomer.GrowStart(12);  // a picture with detail to its edges, so that a shot at another scale differs
  zoomer.SetSpeed(4);
  POINT left{0, kHeight / 2};
  ClientToScreen(glwindow.hWnd, &left);
  fake::SetCursor(left.x, left.y);
  auto magenta = [](const std::vector<uint8_t>& rgb) {
    size_t n = 0;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) n += rgb[i] == 255 && rgb[i + 1] == 0 && rgb[i + 2] == 255;
    return n;
  };
  size_t uncovered = 0;
  std::vector<uint8_t> presented;
  // Past the three cycles at the centre, into two that aim at the left edge.
  for (int i = 0; i < 5 * 38; ++i) {
    glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    IdleFrame();
    glFinish();
    presented = DrawnBuffer(kWidth, kHeight);
    uncovered = std::max(uncovered, magenta(presented));
  }
  EXPECT_EQ(uncovered, 0u) << "pixels of the window the picture left uncovered in a frame";
  ASSERT_NE(std::count(presented.begin(), presented.end(), presented[0]),
            static_cast<std::ptrdiff_t>(presented.size()));
  const std::vector<std::string> before = ShotFiles(folder.path);
  Press(VK_F12);
  Png png;
  ASSERT_TRUE(ReadPng(folder.path / Added(before, ShotFiles(folder.path)), &png));
  ASSERT_EQ(png.width, kWidth);
  size_t differing = 0;
  for (size_t i = 0; i < presented.size(); ++i) differing += png.rgb[i] != presented[i];
  EXPECT_EQ(differing, 0u);
}

// The front texture set read back from the driver, as 8-bit RGB rows from the top.
std::vector<uint8_t> FrontTextures() {
  const TexPlane& plane = zoomer.plane;
  const int w = plane.columns * plane.tileWidth, h = plane.rows * plane.tileHeight;
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
  std::vector<uint8_t> tile(static_cast<size_t>(plane.tileWidth) * plane.tileHeight * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  for (int r = 0; r < plane.rows; ++r) {
    for (int c = 0; c < plane.columns; ++c) {
      glBindTexture(GL_TEXTURE_2D, plane.front[r * plane.columns + c]);
      glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, tile.data());
      for (int t = 0; t < plane.tileHeight; ++t) {
        const int y = h - 1 - (r * plane.tileHeight + t);  // texture row 0 is drawn lowest
        std::copy_n(&tile[static_cast<size_t>(t) * plane.tileWidth * 3], plane.tileWidth * 3,
                    &rgb[(static_cast<size_t>(y) * w + c * plane.tileWidth) * 3]);
      }
    }
  }
  return rgb;
}

TEST_F(Shots, ThePictureIsWhatTheDrawnTexturesHoldAtEveryPointOfACycle) {
  struct Case {
    const char* when;
    int frames;  // Frame calls after the build
  };
  // The default picture takes 128 calls a cycle: 127 strips, then the last with the upload.
  const Case cases[] = {
      {"before the first cycle", 0},
      {"in the first cycle, the start picture shown", 40},
      {"the next picture uploaded, the sets not yet swapped", 128},
      {"seven cycles on", 7 * 128 + 70},
      {"twelve cycles on, the levels cycling", 12 * 128 + 70},
  };
  // A seed whose speck grows bright, and the zoom heading for it at the window centre.
  picture.seed = 20261223;
  ASSERT_TRUE(zoomer.Create(640, 480, 768, 512));
  POINT centre{320, 240};
  ClientToScreen(glwindow.hWnd, &centre);
  fake::SetCursor(centre.x, centre.y);
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    for (; run < c.frames; ++run) IdleFrame();
    glFinish();
    const std::vector<std::string> before = ShotFiles(folder.path);
    Press(VK_F12, true);
    const std::vector<std::string> after = ShotFiles(folder.path);
    ASSERT_EQ(after.size(), before.size() + 1);
    Png png;
    ASSERT_TRUE(ReadPng(folder.path / Added(before, after), &png));
    ASSERT_EQ(png.width, 768);
    ASSERT_EQ(png.height, 512);
    const std::vector<uint8_t> textures = FrontTextures();
    ASSERT_EQ(png.rgb.size(), textures.size());
    size_t differing = 0;
    for (size_t i = 0; i < textures.size(); ++i) differing += png.rgb[i] != textures[i];
    EXPECT_EQ(differing, 0u);
    // Not a picture of one colour: the check would then prove little.
    EXPECT_NE(std::count(textures.begin(), textures.end(), textures[0]),
              static_cast<std::ptrdiff_t>(textures.size()));
  }
}

TEST_F(Shots, NoFrameYetOrAFolderThatCannotBeMadeIsAConsoleLineAndNothingElse) {
  { std::ofstream(folder.path / "file") << "x"; }
  shell.filePaths.shots = (folder.path / "file" / "shots").string();
  std::string consoleBefore = fake::ConsoleOutput();
  // A new build whose first frame has not run yet has no frame on screen to take.
  Press(VK_F12);
  EXPECT_EQ(fake::ConsoleOutput().substr(consoleBefore.size()),
            "screenshot not written: no frame of this picture has been shown yet \n");
  IdleFrame();
  consoleBefore = fake::ConsoleOutput();
  Press(VK_F12, true);
  EXPECT_EQ(fake::ConsoleOutput().substr(consoleBefore.size()),
            "screenshot not written: cannot write " + shell.filePaths.shots +
                "/: Not a directory \n");
  EXPECT_EQ(ShotFiles(folder.path), std::vector<std::string>{});
  EXPECT_TRUE(glwindow.active);
  // A made folder takes the shots.
  shell.filePaths.shots = (folder.path / "made").string();
  Press(VK_F12);
  EXPECT_EQ(ShotFiles(folder.path / "made").size(), 1u);
}

}  // namespace
