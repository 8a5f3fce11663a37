// "save settings": the file is replaced by a complete new one, never left half written,
// and never written where the user may not write.
//
// The file named may be a symbolic link: the file it leads to is the one replaced, by a
// new file made beside it and renamed over it, so the link stays a link. A file the user
// may not write is refused, even where its folder would let a rename replace it. Where
// the folder cannot be written but the file can, no new file can be made beside it, and
// the file is rewritten in place instead: its space is reserved first, so a full disk
// fails before anything is changed, but a crash in the middle of that write can leave a
// mix of old and new lines.

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/settings.h"
#include "app/settings_io.h"
#include "app/settings_rules.h"

namespace {

// Links lead on through at most this many others, as the system itself allows.
constexpr int kMostLinks = 40;

// A descriptor closed when it goes out of scope, unless handed on.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  int get() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

bool Fail(std::string* reason, const char* doing, const std::string& path, int error) {
  if (reason != nullptr) *reason = std::string(doing) + " " + path + ": " + std::strerror(error);
  return false;
}

// "." for a name without a folder.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The file that name leads to through symbolic links; it need not exist (a link to
// nothing names the file to create). A relative link is taken from its own folder.
// False, with errno, when the links go round in a loop or too far.
bool FollowLinks(const char* name, std::string* target) {
  std::string path = name;
  for (int hop = 0; hop < kMostLinks; ++hop) {
    char link[PATH_MAX];
    const ssize_t length = readlink(path.c_str(), link, sizeof link);
    if (length < 0) {  // no link: the file itself, or nothing there yet
      *target = path;
      return true;
    }
    if (length == static_cast<ssize_t>(sizeof link)) {
      errno = ENAMETOOLONG;
      return false;
    }
    std::string next(link, static_cast<size_t>(length));
    const std::string folder = FolderOf(path);
    if (next[0] != '/' && folder != ".") next = folder + "/" + next;
    path = next;
  }
  errno = ELOOP;
  return false;
}

// The error of a failed step; a replaced operation that fails without saying why
// counts as an input/output error.
int LastError() { return errno != 0 ? errno : EIO; }

// Writes text into stream and makes it durable, cutting the file to the text's length
// when asked (a file rewritten in place may have been longer). The stream is closed
// whatever happens. Returns 0 or the error of the first step that failed.
int WriteAndClose(const ConfigFileOps& ops, const std::string& text, FILE* stream,
                  bool cut) {
  int error = 0;
  errno = 0;
  if (ops.write(text.data(), text.size(), stream) != text.size()) error = LastError();
  errno = 0;
  if (error == 0 && ops.flush(stream) != 0) error = LastError();
  if (error == 0 && cut && ftruncate(fileno(stream), static_cast<off_t>(text.size())) != 0)
    error = errno;
  errno = 0;
  if (error == 0 && ops.sync(fileno(stream)) != 0) error = LastError();
  errno = 0;
  if (ops.close(stream) != 0 && error == 0) error = LastError();
  return error;
}

// After the rename, the folder's entry is made durable too; failing that is not an error,
// the file itself is complete either way.
void SyncFolderOf(const std::string& path) {
  const int fd = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// The new file made beside the old one gets the old one's permissions and, where the
// user may give it, its owner; a first file the usual permissions of a new file.
void TakeOver(int fd, const struct stat* old) {
  if (old != nullptr) {
    if (fchown(fd, old->st_uid, old->st_gid) != 0) {
      // Only the owner's group or root can keep a foreign owner: the file is the user's.
    }
    fchmod(fd, old->st_mode & 07777);
    return;
  }
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
}

// The new file at temp (open as fd) takes the text and then the place of target.
bool ReplaceWith(const ConfigFileOps& ops, const std::string& text, const std::string& temp,
                 int fd, const std::string& target, const struct stat* old,
                 std::string* reason) {
  TakeOver(fd, old);
  FILE* stream = fdopen(fd, "w");
  if (stream == nullptr) {
    const int error = errno;
    close(fd);
    unlink(temp.c_str());
    return Fail(reason, "cannot write", target, error);
  }
  if (const int error = WriteAndClose(ops, text, stream, false); error != 0) {
    unlink(temp.c_str());
    return Fail(reason, "cannot write", target, error);
  }
  errno = 0;
  if (ops.rename(temp.c_str(), target.c_str()) != 0) {
    const int error = LastError();
    unlink(temp.c_str());
    return Fail(reason, "cannot replace", target, error);
  }
  SyncFolderOf(target);
  return true;
}

// The old file, open for writing as fd, rewritten where it is. A plain file's space is
// reserved before anything in it changes, so a full disk or a size limit fails first;
// a file system that cannot reserve goes on without.
bool WriteInPlace(const ConfigFileOps& ops, const std::string& text, Descriptor& fd,
                  const std::string& target, const struct stat& old, std::string* reason) {
  const bool plain = S_ISREG(old.st_mode);
  if (plain && fallocate(fd.get(), 0, 0, static_cast<off_t>(text.size())) != 0 &&
      errno != EOPNOTSUPP) {
    return Fail(reason, "cannot write", target, errno);
  }
  FILE* stream = fdopen(fd.get(), "w");  // "w" on a descriptor cuts nothing
  if (stream == nullptr) return Fail(reason, "cannot write", target, errno);
  fd.release();
  if (const int error = WriteAndClose(ops, text, stream, plain); error != 0)
    return Fail(reason, "cannot write", target, error);
  return true;
}

size_t SystemWrite(const void* data, size_t size, FILE* stream) {
  return std::fwrite(data, 1, size, stream);
}
int SystemFlush(FILE* stream) { return std::fflush(stream); }
int SystemSync(int fd) { return fsync(fd); }
int SystemClose(FILE* stream) { return std::fclose(stream); }
int SystemRename(const char* from, const char* to) { return std::rename(from, to); }

}  // namespace

const ConfigFileOps& SystemConfigFileOps() {
  static const ConfigFileOps ops{SystemWrite, SystemFlush, SystemSync, SystemClose,
                                 SystemRename};
  return ops;
}

bool WriteConfigWith(const ConfigFileOps& ops, const Settings& s, int clientWidth,
                     const char* name, std::string* reason) {
  const std::string text = ConfigText(s, clientWidth);
  std::string target;
  if (!FollowLinks(name, &target)) return Fail(reason, "cannot follow the links of", name, errno);

  // Opening the old file for writing asks the system whether the user may write it,
  // with everything that counts (modes, owner, a read-only mount). Nothing is cut yet;
  // a pipe with no reader fails instead of blocking.
  Descriptor old(open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
  if (old.get() < 0 && errno != ENOENT) return Fail(reason, "cannot write", target, errno);
  struct stat info {};
  if (old.get() >= 0 && fstat(old.get(), &info) != 0)
    return Fail(reason, "cannot write", target, errno);

  // A device or a pipe is written to as it is; there is nothing to replace.
  if (old.get() >= 0 && !S_ISREG(info.st_mode))
    return WriteInPlace(ops, text, old, target, info, reason);

  std::string temp = target + ".XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd >= 0)
    return ReplaceWith(ops, text, temp, fd, target, old.get() >= 0 ? &info : nullptr, reason);
  if (old.get() < 0) return Fail(reason, "cannot create", target, errno);
  if (errno != EACCES && errno != EPERM)
    return Fail(reason, "cannot create a new file beside", target, errno);
  return WriteInPlace(ops, text, old, target, info, reason);
}

bool WriteConfig(const Settings& s, int clientWidth, const char* name, std::string* reason) {
  return WriteConfigWith(SystemConfigFileOps(), s, clientWidth, name, reason);
}
