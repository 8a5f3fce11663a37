/*
 * Carries output from Open through Write, or the raw stream, to Commit, which flushes, syncs,
 * closes and renames. Every failure passes through Fail, which also discards the stream and
 * temporary file, so later writes report "not open". A non-empty temporary name means there is a
 * file still to be unlinked.
 */
#include "image/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The temporary file must share the target's folder because rename cannot cross file systems.
// "a/b" gives "a", "/b" gives "/" and "b" gives ".".
std::string Folder(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string Leaf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// mkstemp makes files only the owner may read; the finished file gets what any new file
// would (0666 less the umask).
mode_t NewFileMode() {
  // The mask can be read only by setting it, so it is put back at once; 022 yields mode 0644.
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

OutputFile::~OutputFile() { Discard(); }

bool OutputFile::Fail(const std::string& reason, std::string* error) {
  *error = "cannot write " + path + ": " + reason;
  Discard();
  return false;
}

void OutputFile::Discard() {
  if (stream != nullptr) std::fclose(stream);
  stream = nullptr;
  if (!temporary.empty()) unlink(temporary.c_str());
  temporary.clear();
}

bool OutputFile::Open(std::string* error) {
  if (path.empty() || path.back() == '/') return Fail("no file name", error);
  struct stat existing {};
  // A directory also takes the temporary route, and the rename in Commit then refuses it.
  if (stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode) && !S_ISDIR(existing.st_mode)) {
    stream = std::fopen(path.c_str(), "wb");
    if (stream == nullptr) return Fail(std::strerror(errno), error);
    direct = true;
    return true;
  }
  std::string pattern = Folder(path) + "/." + Leaf(path) + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) return Fail(std::strerror(errno), error);
  temporary = name.data();
  if (fchmod(fd, NewFileMode()) != 0) {
    // Saved first, since close may overwrite errno. The descriptor has no stream yet, so Discard
    // would not close it.
    const int failure = errno;
    close(fd);
    return Fail(std::strerror(failure), error);
  }
  stream = fdopen(fd, "wb");
  if (stream == nullptr) {
    const int failure = errno;
    close(fd);
    return Fail(std::strerror(failure), error);
  }
  return true;
}

bool OutputFile::Write(const void* data, size_t bytes, std::string* error) {
  if (stream == nullptr) return Fail("not open", error);
  if (bytes != 0 && std::fwrite(data, 1, bytes, stream) != bytes) {
    return Fail(std::strerror(errno), error);
  }
  return true;
}

bool OutputFile::Commit(std::string* error) {
  if (stream == nullptr) return Fail("not open", error);
  // An error flag left by an earlier write can fail this test without setting errno; zero then
  // selects the generic message.
  errno = 0;
  const bool flushed = std::fflush(stream) == 0 && !std::ferror(stream);
  int failure = flushed ? 0 : errno;
  // Devices and pipes have nothing to sync (and many refuse the call).
  if (flushed && !direct && fsync(fileno(stream)) != 0) failure = errno;
  const bool closed = std::fclose(stream) == 0;
  if (!closed && failure == 0) failure = errno;
  // fclose releases the stream even when it fails, so Discard must not close it again.
  stream = nullptr;
  if (!flushed || !closed || failure != 0) {
    return Fail(failure != 0 ? std::strerror(failure) : "write failed", error);
  }
  if (direct) return true;
  if (std::rename(temporary.c_str(), path.c_str()) != 0) return Fail(std::strerror(errno), error);
  // The name now belongs to no file of ours, so the destructor must not unlink it.
  temporary.clear();
  return true;
}
