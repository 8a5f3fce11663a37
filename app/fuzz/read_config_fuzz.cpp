// Any bytes as a settings file. The reader must neither crash nor overrun its buffers, and
// what it read must come back unchanged through a save and a new read, but for XRes: the
// save writes the window's width there.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/settings.h"
#include "app/settings_io.h"

namespace {

std::string folder;
std::string input;  // the fuzzed file
std::string saved;  // the same record written back

void RemoveFiles() {
  unlink(input.c_str());
  unlink(saved.c_str());
  rmdir(folder.c_str());
}

[[noreturn]] void Fail(const char* what, const Settings& s) {
  std::fprintf(stderr,
               "%s: Speed %d Rate %d Steer %d Sync %d Filter %d Detail %d XRes %d "
               "FullScreen %d DoubleBuffer %d Menu %d\n",
               what, s.Speed, s.Rate, s.Steer, s.Sync, s.Filter, s.Detail, s.XRes,
               s.FullScreen, s.DoubleBuffer, s.Menu);
  std::abort();
}

// The round trip checks the text, not the disk: skipping fsync keeps the run fast.
int NoSync(int) { return 0; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/zs-fuzz-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  folder = pattern;
  input = folder + "/input.config";
  saved = folder + "/saved.config";
  std::atexit(RemoveFiles);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* file = std::fopen(input.c_str(), "wb");
  if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
    std::perror("fuzz input");
    std::abort();
  }
  Settings s;
  if (!ReadConfig(s, input.c_str())) Fail("a readable file gave false", s);

  ConfigFileOps ops = SystemConfigFileOps();
  ops.sync = NoSync;
  constexpr int kWindowWidth = 800;
  if (!WriteConfigWith(ops, s, kWindowWidth, saved.c_str())) Fail("saving failed", s);
  Settings back{.Speed = 1, .Rate = 1, .Steer = 2, .Sync = 3, .Filter = 2, .Detail = 2,
                .XRes = 1, .FullScreen = 1, .DoubleBuffer = 0, .Menu = 0};
  if (!ReadConfig(back, saved.c_str()) || back.XRes != kWindowWidth) {
    Fail("saved file read back as", back);
  }
  back.XRes = s.XRes;
  if (!(back == s)) Fail("saved file read back as", back);
  return 0;
}
