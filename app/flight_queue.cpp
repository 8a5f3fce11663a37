#include "app/flight_queue.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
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
  enum class Opening { Pending, Open, Failed };
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::string> lines;
  int fd = -1;
  std::string path;
  Opening opening = Opening::Pending;
  std::string openError;   // why the opening failed
  bool made = false;       // the opening created the file
  bool truncate = false;   // a file that was there: emptied when the run begins
  bool begun = false;
  bool finishing = false;
  bool writing = false;    // the thread holds lines it is writing
  bool full = false;       // the queue overflowed: everything from then on is dropped
  bool failed = false;
  bool ended = false;      // the thread is done with the file
  size_t dropped = 0;
  std::string failure;     // what went wrong, and why
  std::thread thread;
};

namespace {

using Opening = FlightQueue::Shared::Opening;

// Opens the file as Open says, on the writer's thread. False with *why.
bool OpenFile(FlightQueue::Shared* s, std::string* why) {
  const char* path = s->path.c_str();
  struct stat info {};
  if (stat(path, &info) == 0 && S_ISFIFO(info.st_mode)) {
    // Opening a pipe for writing waits for a reader; a flight asked for a pipe nobody reads
    // is refused instead, before any window opens.
    s->fd = open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (s->fd < 0) {
      *why = errno == ENXIO ? "no program reads the pipe" : std::strerror(errno);
      return false;
    }
    fcntl(s->fd, F_SETFL, fcntl(s->fd, F_GETFL) & ~O_NONBLOCK);  // the thread may wait
    return true;
  }
  s->fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  s->made = s->fd >= 0;
  if (s->fd < 0 && errno == EEXIST) {
    s->fd = open(path, O_WRONLY | O_CLOEXEC);
    if (s->fd >= 0 && fstat(s->fd, &info) == 0) s->truncate = S_ISREG(info.st_mode);
  }
  if (s->fd < 0) {
    *why = std::strerror(errno);
    return false;
  }
  return true;
}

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

// Whatever is queued goes out in one write, until the queue is finished. Called with the
// file open and the run begun.
void WriteLines(FlightQueue::Shared* s, std::unique_lock<std::mutex>& lock) {
  if (s->truncate) {
    lock.unlock();
    const bool emptied = ftruncate(s->fd, 0) == 0;
    const int code = errno;
    lock.lock();
    if (!emptied && !s->failed) {
      s->failed = true;
      s->failure = std::string("could not be written: ") + std::strerror(code);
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
      s->failure = std::string("could not be written: ") + std::strerror(code);
    }
    s->changed.notify_all();
  }
}

// The thread: the file opened, then written once the run begins, then let go.
void RunWriter(const std::shared_ptr<FlightQueue::Shared>& s) {
  pthread_setname_np(pthread_self(), "flight-writer");
  std::string why;
  const bool opened = OpenFile(s.get(), &why);
  std::unique_lock<std::mutex> lock(s->mutex);
  if (!opened) {
    s->opening = Opening::Failed;
    s->openError = why;
    s->failed = true;
    s->failure = "cannot be opened: " + why;
    s->lines.clear();
    s->ended = true;
    s->changed.notify_all();
    return;
  }
  s->opening = Opening::Open;
  s->changed.notify_all();
  s->changed.wait(lock, [&] { return s->begun || s->finishing; });
  const bool begun = s->begun;
  if (begun) {
    WriteLines(s.get(), lock);
  } else {
    s->lines.clear();  // nothing was recorded
  }
  lock.unlock();
  close(s->fd);
  // Never begun: an existing file keeps what it held, a new one goes.
  if (!begun && s->made) unlink(s->path.c_str());
  lock.lock();
  s->fd = -1;
  s->ended = true;
  s->changed.notify_all();
}

// The writer's thread takes none of the signals that are sent to the process: stuck in a
// call to a stalled file system, it could run no handler until the server came back, and a
// request to end sent its way would wait as long. The signals of its own faults still reach
// the crash handler.
std::thread StartWriter(const std::shared_ptr<FlightQueue::Shared>& s) {
  sigset_t others, before;
  sigfillset(&others);
  for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT}) sigdelset(&others, fault);
  pthread_sigmask(SIG_BLOCK, &others, &before);
  std::thread thread(RunWriter, s);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return thread;
}

}  // namespace

FlightQueue::~FlightQueue() { Finish(0); }

bool FlightQueue::Open(const std::string& path, std::string* error) {
  Finish(0);
  finishedDropped = 0;
  finishedOpening = false;
  finishedFailure.clear();
  failureTaken = false;
  auto s = std::make_shared<Shared>();
  s->path = path;
  s->thread = StartWriter(s);
  std::unique_lock<std::mutex> lock(s->mutex);
  s->changed.wait_for(lock, std::chrono::duration<double>(kOpenWaitSeconds),
                      [&] { return s->opening != Opening::Pending; });
  if (s->opening == Opening::Failed) {
    *error = s->openError;
    lock.unlock();
    s->thread.join();
    return false;
  }
  lock.unlock();
  shared = std::move(s);
  return true;
}

void FlightQueue::Put(const std::string& line) {
  if (!shared) return;
  std::lock_guard<std::mutex> lock(shared->mutex);
  if (shared->finishing || shared->opening == Opening::Failed) return;
  if (shared->full || shared->lines.size() >= kCapacity) {
    shared->full = true;
    ++shared->dropped;
    return;
  }
  shared->lines.push_back(line);
  shared->changed.notify_all();
}

void FlightQueue::Begin() {
  if (!shared) return;
  std::lock_guard<std::mutex> lock(shared->mutex);
  shared->begun = true;
  shared->changed.notify_all();
}

void FlightQueue::Finish(double seconds) {
  if (!shared) return;
  std::shared_ptr<Shared> s = std::move(shared);
  std::unique_lock<std::mutex> lock(s->mutex);
  s->finishing = true;
  s->changed.notify_all();
  // A file not even opened in the whole run will not take its lines in the next moments.
  const bool opening = s->opening == Opening::Pending;
  const bool done = !opening && s->changed.wait_for(lock, std::chrono::duration<double>(seconds),
                                                    [&] { return s->ended; });
  if (!done) {
    // The file takes no more: what it did not take is lost, and the thread is left to
    // its call, which ends with the process.
    if (s->begun) s->dropped += s->lines.size();
    s->lines.clear();
  }
  finishedDropped = s->dropped;
  finishedOpening = opening;
  finishedFailure = s->failed ? s->failure : "";
  lock.unlock();
  if (done) {
    s->thread.join();
  } else {
    s->thread.detach();
  }
}

size_t FlightQueue::Dropped() const {
  if (!shared) return finishedDropped;
  std::lock_guard<std::mutex> lock(shared->mutex);
  return shared->dropped;
}

bool FlightQueue::StillOpening() const {
  if (!shared) return finishedOpening;
  std::lock_guard<std::mutex> lock(shared->mutex);
  return shared->opening == Opening::Pending;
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
