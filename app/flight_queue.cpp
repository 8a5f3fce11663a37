#include "app/flight_queue.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

struct FlightQueue::Shared {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::string> lines;
  int fd = -1;
  std::string path;
  bool made = false;       // Open created the file
  bool truncate = false;   // a file that was there: emptied when the run begins
  bool begun = false;
  bool finishing = false;
  bool writing = false;    // the thread holds lines it is writing
  bool full = false;       // the queue overflowed: everything from then on is dropped
  bool failed = false;
  size_t dropped = 0;
  std::string failure;
  std::thread thread;
};

namespace {

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// The thread: whatever is queued goes out in one write, until the queue is finished.
void WriteLines(const std::shared_ptr<FlightQueue::Shared>& s) {
  pthread_setname_np(pthread_self(), "flight-writer");
  std::unique_lock<std::mutex> lock(s->mutex);
  if (s->truncate) {
    lock.unlock();
    const bool emptied = ftruncate(s->fd, 0) == 0;
    const int code = errno;
    lock.lock();
    if (!emptied && !s->failed) {
      s->failed = true;
      s->failure = std::strerror(code);
    }
  }
  for (;;) {
    s->changed.wait(lock, [&] { return !s->lines.empty() || s->finishing; });
    if (s->lines.empty()) break;
    std::string bytes;
    for (const std::string& line : s->lines) bytes += line + '\n';
    s->lines.clear();
    if (s->failed) continue;
    s->writing = true;
    lock.unlock();
    const bool ok = WriteAll(s->fd, bytes);
    const int code = errno;
    lock.lock();
    s->writing = false;
    if (!ok && !s->failed) {
      s->failed = true;
      s->failure = std::strerror(code);
    }
    s->changed.notify_all();
  }
  close(s->fd);
  s->fd = -1;
  s->changed.notify_all();
}

}  // namespace

FlightQueue::~FlightQueue() { Finish(0); }

bool FlightQueue::Open(const std::string& path, std::string* error) {
  Finish(0);
  finishedDropped = 0;
  finishedFailure.clear();
  failureTaken = false;
  auto s = std::make_shared<Shared>();
  s->path = path;
  struct stat info {};
  if (stat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode)) {
    // Opening a pipe for writing waits for a reader; a flight asked for a pipe nobody reads
    // is refused instead, before any window opens.
    s->fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (s->fd < 0) {
      *error = errno == ENXIO ? "no program reads the pipe" : std::strerror(errno);
      return false;
    }
    fcntl(s->fd, F_SETFL, fcntl(s->fd, F_GETFL) & ~O_NONBLOCK);  // the thread may wait
  } else {
    s->fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    s->made = s->fd >= 0;
    if (s->fd < 0 && errno == EEXIST) {
      s->fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
      if (s->fd >= 0 && fstat(s->fd, &info) == 0) s->truncate = S_ISREG(info.st_mode);
    }
    if (s->fd < 0) {
      *error = std::strerror(errno);
      return false;
    }
  }
  shared = std::move(s);
  return true;
}

void FlightQueue::Put(const std::string& line) {
  if (!shared) return;
  std::lock_guard<std::mutex> lock(shared->mutex);
  if (shared->finishing) return;
  if (shared->full || shared->lines.size() >= kCapacity) {
    shared->full = true;
    ++shared->dropped;
    return;
  }
  shared->lines.push_back(line);
  shared->changed.notify_all();
}

void FlightQueue::Begin() {
  if (!shared || shared->begun) return;
  shared->begun = true;
  shared->thread = std::thread(WriteLines, shared);
}

void FlightQueue::Finish(double seconds) {
  if (!shared) return;
  std::shared_ptr<Shared> s = std::move(shared);
  if (!s->begun) {
    // Nothing was recorded: an existing file keeps what it held, a new one goes.
    close(s->fd);
    if (s->made) unlink(s->path.c_str());
    return;
  }
  std::unique_lock<std::mutex> lock(s->mutex);
  s->finishing = true;
  s->changed.notify_all();
  const bool written = s->changed.wait_for(lock, std::chrono::duration<double>(seconds),
                                           [&] { return s->lines.empty() && !s->writing; });
  if (!written) {
    // The file takes no more: what it did not take is lost, and the thread is left to
    // its write, which ends with the process.
    s->dropped += s->lines.size();
    s->lines.clear();
    lock.unlock();
    s->thread.detach();
    finishedDropped = s->dropped;
    finishedFailure = s->failed ? s->failure : "";
    return;
  }
  finishedDropped = s->dropped;
  finishedFailure = s->failed ? s->failure : "";
  lock.unlock();
  s->thread.join();
}

size_t FlightQueue::Dropped() const {
  if (!shared) return finishedDropped;
  std::lock_guard<std::mutex> lock(shared->mutex);
  return shared->dropped;
}

std::string FlightQueue::TakeFailure() {
  std::string failure;
  if (shared) {
    std::lock_guard<std::mutex> lock(shared->mutex);
    failure = shared->failed ? shared->failure : "";
  } else {
    failure = finishedFailure;
  }
  if (failure.empty() || failureTaken) return "";
  failureTaken = true;
  return failure;
}
