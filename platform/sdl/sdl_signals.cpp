// Signals. The handlers do only what is safe there: a request to end is a flag and a byte
// down a pipe, which a thread of the layer's own turns into an SDL event (so that every
// waiting loop wakes up) and, while a message box is open, into the end of the box's
// process (SDL waits for it, deaf to everything else). A crash gives the desktop its mode
// back through a connection prepared for the purpose, then ends the process by the same
// signal, so whoever started it still learns how it ended.

#include "platform/sdl/sdl_signals.h"

#include <SDL.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

#include "platform/sdl/sdl_x11.h"

namespace sdl_platform {
namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGABRT, SIGFPE};
// Every other signal whose default action ends the process (the real-time ones too): the
// program has no use for them, but dying of one in a fullscreen mode would leave the
// desktop in that mode. They end the process as a crash does, the mode given back first.
constexpr int kOtherEndingSignals[] = {SIGQUIT, SIGILL,  SIGTRAP,   SIGSYS,  SIGXCPU, SIGXFSZ,
                                       SIGUSR1, SIGUSR2, SIGALRM,   SIGVTALRM, SIGPROF,
                                       SIGSTKFLT, SIGPWR, SIGIO};
// The longest a crash may spend on giving the mode back (an X server held by the very
// connection that crashed would never answer).
constexpr unsigned kRestoreSeconds = 3;

// The signals of kOtherEndingSignals and the real-time ones that the process got with their
// default action: one ignored at start (nohup), or handled already (a profiler's SIGPROF),
// stays as it is. Read once, before any handler of the layer's is in place.
const std::vector<int>& OtherEndingSignals() {
  static const std::vector<int> signals = [] {
    std::vector<int> found;
    auto keep = [&found](int signal) {
      struct sigaction now {};
      if (sigaction(signal, nullptr, &now) == 0 && !(now.sa_flags & SA_SIGINFO) && now.sa_handler == SIG_DFL)
        found.push_back(signal);
    };
    for (int signal : kOtherEndingSignals) keep(signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) keep(signal);
    return found;
  }();
  return signals;
}

pid_t mainProcess = 0;
int wakePipe[2] = {-1, -1};
volatile sig_atomic_t endSignal = 0;     // the request to end, by its signal
volatile sig_atomic_t fatalSignal = 0;   // the signal being died of
volatile sig_atomic_t endIsNormal = 0;   // a request to end is the normal way out (a hack)
std::atomic<bool> boxOpen{false};
char alternateStack[64 * 1024];           // a stack overflow still runs its handler

// The box's process tells its number here, in memory it shares with the program: the
// program's other children (a shell's reader of its output, say) are none of the box's.
std::atomic<pid_t>* boxProcess = nullptr;
static_assert(std::atomic<pid_t>::is_always_lock_free, "shared between processes, so free of locks");

void DieBy(int signal) {
  std::signal(signal, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
  _exit(128 + signal);  // a signal that did not end the process (cannot happen: it is default)
}

void RestoreStuck(int) { DieBy(fatalSignal); }

// The end without the program's own shutdown: the mode back, then the signal's default.
void EndNow(int signal) {
  fatalSignal = signal;
  struct sigaction stuck {};
  stuck.sa_handler = RestoreStuck;
  sigaction(SIGALRM, &stuck, nullptr);
  // Dying of SIGALRM itself, the handler runs with it blocked: the time limit needs it.
  sigset_t alarmOnly;
  sigemptyset(&alarmOnly);
  sigaddset(&alarmOnly, SIGALRM);
  sigprocmask(SIG_UNBLOCK, &alarmOnly, nullptr);
  alarm(kRestoreSeconds);
  RestoreDesktopAfterCrash();
  alarm(0);
  // The box would die with the program anyway; it goes first, so nobody sees it alone.
  if (boxOpen && boxProcess != nullptr && boxProcess->load() > 0) kill(boxProcess->load(), SIGKILL);
  DieBy(signal);
}

void OnCrash(int signal) {
  if (getpid() != mainProcess) DieBy(signal);
  EndNow(signal);
}

void OnEndRequest(int signal) {
  if (getpid() != mainProcess) DieBy(signal);
  // A second request means the first did not get through: no more waiting for the program.
  if (endSignal != 0) EndNow(signal);
  endSignal = signal;
  const int saved = errno;
  const char byte = 1;
  if (write(wakePipe[1], &byte, 1) < 0) {
    // Full pipe: the thread has a wake-up waiting already.
  }
  errno = saved;
}

// Set once the watching thread sleeps in its read: from then on it holds no lock of the C
// library's (the allocator's), which a fork at that moment would leave locked for ever in
// the child, the box's process.
std::atomic<bool> watching{false};

void* WatchForEnd(void* /*unused*/) {
  watching = true;
  for (;;) {
    char byte = 0;
    const ssize_t n = read(wakePipe[0], &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return nullptr;
    // The request may come between the box's announcement and SDL's fork: the process is
    // looked for until it is there or the box is over.
    while (boxOpen) {
      const pid_t box = boxProcess->load();
      if (box > 0) {
        kill(box, SIGKILL);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Wakes whichever loop waits for SDL's events; the layer's pump does the rest.
    SDL_Event event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
  }
}

// Every child starts with the signals as a fresh process has them. The box's child also
// dies with the program and writes nothing where the program's standard output goes.
void InChild() {
  for (int signal : kEndSignals) std::signal(signal, SIG_DFL);
  for (int signal : kCrashSignals) std::signal(signal, SIG_DFL);
  for (int signal : OtherEndingSignals()) std::signal(signal, SIG_DFL);
  if (wakePipe[0] >= 0) close(wakePipe[0]);
  if (wakePipe[1] >= 0) close(wakePipe[1]);
  if (!boxOpen) return;
  if (boxProcess != nullptr) boxProcess->store(getpid());
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != mainProcess) _exit(1);  // the program ended before the line above
  // Whatever else still reaches the same pipe or terminal goes too (a shell may leave a
  // copy at another number); the box needs none of them.
  struct stat output {};
  if (fstat(STDOUT_FILENO, &output) == 0) {
    for (int fd = STDERR_FILENO + 1; fd < 1024; ++fd) {
      struct stat other {};
      if (fstat(fd, &other) == 0 && other.st_dev == output.st_dev && other.st_ino == output.st_ino) close(fd);
    }
  }
  const int nothing = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (nothing >= 0) {
    dup2(nothing, STDOUT_FILENO);
    close(nothing);
  }
}

// After the program's own shutdown (the desktop mode back, the log closed) a request to
// end still ends the process by its signal.
void EndByRequestedSignal() {
  if (endSignal != 0 && !endIsNormal && getpid() == mainProcess) DieBy(endSignal);
}

void Handle(int signal, void (*handler)(int), bool keepIgnored) {
  struct sigaction action {};
  if (keepIgnored && sigaction(signal, nullptr, &action) == 0 && action.sa_handler == SIG_IGN) return;
  action = {};
  action.sa_handler = handler;
  action.sa_flags = SA_ONSTACK | SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

}  // namespace

void InstallSignalHandling() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  mainProcess = getpid();
  // A console whose reader went away (a pipe closed, a terminal gone) makes writes fail;
  // the program goes on without it.
  std::signal(SIGPIPE, SIG_IGN);
  void* shared = mmap(nullptr, sizeof(std::atomic<pid_t>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) return;
  boxProcess = new (shared) std::atomic<pid_t>(0);
  if (pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  // Only the writing end may not block: the watching thread sleeps in its read.
  fcntl(wakePipe[0], F_SETFL, fcntl(wakePipe[0], F_GETFL) & ~O_NONBLOCK);
  stack_t stack{};
  stack.ss_sp = alternateStack;
  stack.ss_size = sizeof alternateStack;
  sigaltstack(&stack, nullptr);
  OtherEndingSignals();  // what the process was given, before the handlers change it
  pthread_atfork(nullptr, nullptr, InChild);
  std::atexit(EndByRequestedSignal);
  pthread_t watcher;
  if (pthread_create(&watcher, nullptr, WatchForEnd, nullptr) == 0) {
    pthread_detach(watcher);
    // The first box's process is forked moments later (the guide at start).
    while (!watching) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // SDL's own handlers would only queue a quit event, and none at all for SIGHUP.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  for (int signal : kEndSignals) Handle(signal, OnEndRequest, true);
  for (int signal : kCrashSignals) Handle(signal, OnCrash, false);
  for (int signal : OtherEndingSignals()) Handle(signal, OnCrash, false);
}

bool TerminationRequested() { return endSignal != 0; }

void EndRequestsEndNormally() { endIsNormal = 1; }

void MessageBoxOpening() {
  if (boxProcess != nullptr) boxProcess->store(0);
  boxOpen = true;
}

void MessageBoxClosed() { boxOpen = false; }

}  // namespace sdl_platform
