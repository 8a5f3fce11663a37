// The renderer's frame outputs on their own: the YUV4MPEG2 colour conversion against
// values worked out from the BT.601 full-range formulas, the PNG writer for frames as
// OpenGL reads them back, and the pipeline that writes frames on worker threads.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "tools/render/frame_pipeline.h"
#include "tools/render/render_output.h"
#include "image/png_out.h"
#include "tools/render/y4m_frame.h"

namespace {

namespace fs = std::filesystem;

struct Rgb {
  uint8_t r, g, b;
};

// A picture given top row first, laid out as OpenGL reads it back: bottom row first, blue,
// green, red and a fourth byte (set to junk, which must not matter).
std::vector<uint8_t> Bgra(const std::vector<std::vector<Rgb>>& topDown) {
  std::vector<uint8_t> out;
  for (auto row = topDown.rbegin(); row != topDown.rend(); ++row) {
    for (const Rgb& p : *row) out.insert(out.end(), {p.b, p.g, p.r, 0x5A});
  }
  return out;
}

TEST(Yuv420, PureColoursGiveTheFullRangeBt601Values) {
  // Y = 0.299 R + 0.587 G + 0.114 B; Cb = 128 - 0.168736 R - 0.331264 G + 0.5 B;
  // Cr = 128 + 0.5 R - 0.418688 G - 0.081312 B; rounded, clamped to 0..255.
  struct Case {
    Rgb colour;
    uint8_t y, cb, cr;
  } cases[] = {
      {{0, 0, 0}, 0, 128, 128},       {{255, 255, 255}, 255, 128, 128},
      {{255, 0, 0}, 76, 85, 255},     {{0, 255, 0}, 150, 44, 21},
      {{0, 0, 255}, 29, 255, 107},    {{128, 128, 128}, 128, 128, 128},
      {{10, 200, 90}, 131, 105, 42},
  };
  // 2 pixels wide for the plain rows alone, 18 for two steps of the vector rows and a rest.
  for (const int width : {2, 18}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(width) + " wide, " + std::to_string(c.colour.r) + "," +
                   std::to_string(c.colour.g) + "," + std::to_string(c.colour.b));
      const std::vector<Rgb> row(static_cast<size_t>(width), c.colour);
      const std::vector<uint8_t> frame = Bgra({row, row});
      std::vector<uint8_t> planes(Yuv420Bytes(width, 2));
      ASSERT_EQ(planes.size(), 3u * width);
      BgraToYuv420(frame.data(), width, 2, planes.data());
      for (int i = 0; i < 2 * width; ++i) EXPECT_EQ(planes[i], c.y) << "luma " << i;
      for (int i = 0; i < width / 2; ++i) {
        EXPECT_EQ(planes[2 * width + i], c.cb) << "cb " << i;
        EXPECT_EQ(planes[2 * width + width / 2 + i], c.cr) << "cr " << i;
      }
    }
  }
}

// The vector rows give the plain rows' bytes for frames of noise, at widths that leave
// every kind of rest and heights odd and even.
TEST(Yuv420, TheVectorRowsGiveThePlainRowsBytes) {
  uint32_t state = 12345;
  for (const int width : {1, 7, 8, 9, 16, 17, 31, 64, 101}) {
    for (const int height : {1, 2, 5}) {
      std::vector<uint8_t> frame(static_cast<size_t>(width) * height * 4);
      for (uint8_t& byte : frame) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<uint8_t>(state >> 24);
      }
      std::vector<uint8_t> fast(Yuv420Bytes(width, height)), plain(fast.size());
      BgraToYuv420(frame.data(), width, height, fast.data());
      BgraToYuv420Plain(frame.data(), width, height, plain.data());
      EXPECT_TRUE(fast == plain) << width << "x" << height;
    }
  }
}

TEST(Yuv420, PlanesRunTopDownAndChromaAveragesEachBlockWithEdgesRepeated) {
  // 3 x 3: the luma plane is the picture top row first; chroma of the 2 x 2 blocks, the
  // right column and bottom row standing in for the missing neighbours.
  const Rgb k{0, 0, 0}, w{255, 255, 255}, r{255, 0, 0}, b{0, 0, 255};
  const std::vector<uint8_t> frame = Bgra({{w, k, r}, {k, w, r}, {b, b, k}});
  std::vector<uint8_t> planes(Yuv420Bytes(3, 3));
  ASSERT_EQ(planes.size(), 9u + 2 * 4);
  BgraToYuv420(frame.data(), 3, 3, planes.data());
  const std::vector<uint8_t> luma(planes.begin(), planes.begin() + 9);
  EXPECT_EQ(luma, (std::vector<uint8_t>{255, 0, 76, 0, 255, 76, 29, 29, 0}));
  const uint8_t* cb = planes.data() + 9;
  const uint8_t* cr = cb + 4;
  // Block (0,0): two white, two black: grey. (1,0): red twice: red's chroma. (0,1): blue
  // twice. (1,1): black alone.
  EXPECT_EQ(std::vector<uint8_t>(cb, cb + 4), (std::vector<uint8_t>{128, 85, 255, 128}));
  EXPECT_EQ(std::vector<uint8_t>(cr, cr + 4), (std::vector<uint8_t>{128, 255, 107, 128}));
}

class TempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zoomscape-render-out-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

bool ReadRgb(const fs::path& file, int* width, int* height, std::vector<uint8_t>* rgb) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  *width = static_cast<int>(image.width);
  *height = static_cast<int>(image.height);
  rgb->resize(PNG_IMAGE_SIZE(image));
  return png_image_finish_read(&image, nullptr, rgb->data(), 0, nullptr) != 0;
}

using PngBgra = TempDir;

TEST_F(PngBgra, WritesTheReadBackFrameAsAnRgbPngTopRowFirst) {
  const Rgb a{1, 2, 3}, b{250, 128, 7}, c{0, 255, 64};
  const std::vector<uint8_t> frame = Bgra({{a, b, c}, {c, a, b}});
  std::string error;
  ASSERT_TRUE(WritePngBgraBottomUp((dir / "f.png").string(), 3, 2, frame.data(), &error)) << error;
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  ASSERT_TRUE(ReadRgb(dir / "f.png", &width, &height, &rgb));
  EXPECT_EQ(width, 3);
  EXPECT_EQ(height, 2);
  EXPECT_EQ(rgb, (std::vector<uint8_t>{1, 2, 3, 250, 128, 7, 0, 255, 64,  //
                                       0, 255, 64, 1, 2, 3, 250, 128, 7}));
  // An 8-bit RGB file, as any viewer expects: colour type 2, no alpha.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, (dir / "f.png").c_str()));
  EXPECT_EQ(image.format, static_cast<png_uint_32>(PNG_FORMAT_RGB));
  png_image_free(&image);
  // Nothing is left beside it: the temporary file was renamed.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(PngBgra, AFolderThatCannotBeWrittenIsReported) {
  const std::vector<uint8_t> frame = Bgra({{{1, 2, 3}}});
  std::string error;
  const std::string path = (dir / "missing" / "f.png").string();
  EXPECT_FALSE(WritePngBgraBottomUp(path, 1, 1, frame.data(), &error));
  EXPECT_EQ(error.rfind("cannot write " + path + ": ", 0), 0u) << error;
}

// `late`: each frame is queued only once the next one has its buffer, as frames read back on
// other threads are.
TEST(FramePipelineTest, OneWorkerKeepsTheOrderAndSeveralWriteEveryFrameOnce) {
  for (auto [workers, late] : {std::pair{1, false}, {4, false}, {1, true}, {4, true}}) {
    SCOPED_TRACE(std::to_string(workers) + (late ? " workers, queued a frame late" : " workers"));
    std::mutex mutex;
    std::vector<int> written;
    {
      FramePipeline pipeline(16, workers, [&](int index, const uint8_t* pixels, std::string*) {
        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_EQ(pixels[0], static_cast<uint8_t>(index)) << "the frame's own buffer";
        written.push_back(index);
        return true;
      });
      std::string error;
      uint8_t* held = nullptr;
      for (int k = 0; k < 200; ++k) {
        uint8_t* buffer = pipeline.Buffer();
        ASSERT_NE(buffer, nullptr);
        buffer[0] = static_cast<uint8_t>(k);
        if (!late) {
          ASSERT_TRUE(pipeline.Submit(k, buffer, &error)) << error;
          continue;
        }
        if (held != nullptr) {
          ASSERT_TRUE(pipeline.Submit(k - 1, held, &error)) << error;
        }
        held = buffer;
      }
      if (late) {
        ASSERT_TRUE(pipeline.Submit(199, held, &error)) << error;
      }
      ASSERT_TRUE(pipeline.Finish(&error)) << error;
      EXPECT_EQ(written.size(), 200u) << workers << " workers: all written by Finish";
    }
    if (workers == 1) {
      for (int k = 0; k < 200; ++k) EXPECT_EQ(written[k], k);
    } else {
      std::sort(written.begin(), written.end());
      for (int k = 0; k < 200; ++k) EXPECT_EQ(written[k], k);
    }
  }
}

TEST(FramePipelineTest, TheFirstFailureIsReportedAndStopsTheWriting) {
  std::atomic<int> calls{0};
  FramePipeline pipeline(16, 1, [&](int index, const uint8_t*, std::string* error) {
    calls += 1;
    if (index == 5) {
      *error = "cannot write frame 5";
      return false;
    }
    return true;
  });
  std::string error;
  int submitted = 0;
  for (int k = 0; k < 100; ++k) {
    uint8_t* buffer = pipeline.Buffer();
    if (buffer == nullptr) break;
    if (!pipeline.Submit(k, buffer, &error)) break;
    ++submitted;
  }
  EXPECT_FALSE(pipeline.Finish(&error));
  EXPECT_EQ(error, "cannot write frame 5");
  EXPECT_LT(submitted, 100) << "the renderer is told before it has queued everything";
  EXPECT_LE(calls.load(), 6 + 4) << "frames queued after the failure are not written";
}

}  // namespace

namespace {

TEST(OutputTargetsTest, EachOptionOnceInTheListsOrderWithTheLastValueGiven) {
  const OutputKind* y4m = FindOutput("--y4m", OutputMode::Frames);
  const OutputKind* frames = FindOutput("--frames-dir", OutputMode::Frames);
  ASSERT_NE(y4m, nullptr);
  ASSERT_NE(frames, nullptr);
  EXPECT_EQ(FindOutput("--png", OutputMode::Frames), nullptr) << "a still's file is no frame output";
  EXPECT_EQ(FindOutput("--y4m", OutputMode::Still), nullptr) << "a stream is no still's file";
  OutputTargets targets;
  EXPECT_TRUE(targets.Empty());
  EXPECT_FALSE(targets.Set(y4m, "")) << "an empty name";
  EXPECT_TRUE(targets.Empty());
  ASSERT_TRUE(targets.Set(y4m, "a.y4m"));
  ASSERT_TRUE(targets.Set(frames, "dir"));
  ASSERT_TRUE(targets.Set(y4m, "b.y4m"));
  ASSERT_EQ(targets.Chosen().size(), 2u);
  EXPECT_EQ(targets.Chosen()[0], std::make_pair(frames, std::string("dir")));
  EXPECT_EQ(targets.Chosen()[1], std::make_pair(y4m, std::string("b.y4m")));
}

TEST(OutputTargetsTest, EveryOutputIsInItsModesHelpAndChoices) {
  for (const OutputKind& kind : OutputKinds()) {
    const std::string option = kind.option;
    EXPECT_NE(OutputUsage(kind.mode).find("  " + option + " " + kind.value + " "), std::string::npos)
        << option;
    EXPECT_NE(OutputChoices(kind.mode).find(option), std::string::npos) << option;
  }
  EXPECT_EQ(OutputChoices(OutputMode::Still), "--png, --hsv or --rgba");
  EXPECT_EQ(OutputChoices(OutputMode::Frames), "--frames-dir or --y4m");
}

}  // namespace
