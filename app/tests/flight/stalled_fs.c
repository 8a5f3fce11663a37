/* A stand-in for a stalled network file system, preloaded (LD_PRELOAD) into the real
   program: every call that names a file called $ZS_STALL_NAME (open, stat, access, unlink,
   truncate and their kin; the last part of the path is compared) waits, as a call to a
   hard-mounted NFS whose server is away does, until a file $ZS_STALL_RELEASE exists. Like
   the kernel's wait, it runs no signal handler meanwhile. The first call held creates
   $ZS_STALL_HELD and writes into it whether the process's main thread made it ("main") or
   another thread ("thread"). Once released, the calls go on to the real file system, or,
   with $ZS_STALL_ERRNO set, fail with that error number as a server that came back
   refusing would. */
#define _GNU_SOURCE
#undef _FORTIFY_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

static int Named(const char *path) {
  const char *name = getenv("ZS_STALL_NAME");
  if (path == NULL || name == NULL || *name == '\0') return 0;
  const char *last = strrchr(path, '/');
  return strcmp(last != NULL ? last + 1 : path, name) == 0;
}

static int Exists(const char *path) {
  return path != NULL && syscall(SYS_faccessat, AT_FDCWD, path, F_OK) == 0;
}

static void TellHeld(void) {
  const char *held = getenv("ZS_STALL_HELD");
  if (held == NULL || Exists(held)) return;
  const int fd = (int)syscall(SYS_openat, AT_FDCWD, held, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return;
  const char *who = syscall(SYS_gettid) == getpid() ? "main\n" : "thread\n";
  if (write(fd, who, strlen(who)) < 0) {
    /* the test sees no "held" and fails */
  }
  close(fd);
}

/* Zero: go on to the real call. Otherwise the error number the call fails with. */
static int Hold(const char *path) {
  if (!Named(path)) return 0;
  const char *release = getenv("ZS_STALL_RELEASE");
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &before);
  TellHeld();
  const struct timespec tick = {0, 10 * 1000 * 1000};
  while (!Exists(release)) nanosleep(&tick, NULL);
  pthread_sigmask(SIG_SETMASK, &before, NULL);
  const char *code = getenv("ZS_STALL_ERRNO");
  return code != NULL ? atoi(code) : 0;
}

#define REAL(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))
#define HOLD_OR_FAIL(path)    \
  do {                        \
    const int code = Hold(path); \
    if (code != 0) {          \
      errno = code;           \
      return -1;              \
    }                         \
  } while (0)

/* The mode is there only with O_CREAT or O_TMPFILE; reading it otherwise is harmless. */
#define MODE_ARG(flags, mode)           \
  do {                                  \
    va_list args;                       \
    va_start(args, flags);              \
    mode = va_arg(args, mode_t);        \
    va_end(args);                       \
  } while (0)

int open(const char *path, int flags, ...) {
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) MODE_ARG(flags, mode);
  HOLD_OR_FAIL(path);
  return REAL(open)(path, flags, mode);
}

int open64(const char *path, int flags, ...) {
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) MODE_ARG(flags, mode);
  HOLD_OR_FAIL(path);
  return REAL(open64)(path, flags, mode);
}

int openat(int dir, const char *path, int flags, ...) {
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) MODE_ARG(flags, mode);
  HOLD_OR_FAIL(path);
  return REAL(openat)(dir, path, flags, mode);
}

int openat64(int dir, const char *path, int flags, ...) {
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) MODE_ARG(flags, mode);
  HOLD_OR_FAIL(path);
  return REAL(openat64)(dir, path, flags, mode);
}

/* What open() becomes in a program built with _FORTIFY_SOURCE. */
int __open_2(const char *path, int flags);
int __open64_2(const char *path, int flags);

int __open_2(const char *path, int flags) {
  HOLD_OR_FAIL(path);
  return REAL(__open_2)(path, flags);
}

int __open64_2(const char *path, int flags) {
  HOLD_OR_FAIL(path);
  return REAL(__open64_2)(path, flags);
}

int creat(const char *path, mode_t mode) {
  HOLD_OR_FAIL(path);
  return REAL(creat)(path, mode);
}

int stat(const char *restrict path, struct stat *restrict info) {
  HOLD_OR_FAIL(path);
  return REAL(stat)(path, info);
}

int stat64(const char *restrict path, struct stat64 *restrict info) {
  HOLD_OR_FAIL(path);
  return REAL(stat64)(path, info);
}

int lstat(const char *restrict path, struct stat *restrict info) {
  HOLD_OR_FAIL(path);
  return REAL(lstat)(path, info);
}

int lstat64(const char *restrict path, struct stat64 *restrict info) {
  HOLD_OR_FAIL(path);
  return REAL(lstat64)(path, info);
}

int fstatat(int dir, const char *restrict path, struct stat *restrict info, int flags) {
  HOLD_OR_FAIL(path);
  return REAL(fstatat)(dir, path, info, flags);
}

int fstatat64(int dir, const char *restrict path, struct stat64 *restrict info, int flags) {
  HOLD_OR_FAIL(path);
  return REAL(fstatat64)(dir, path, info, flags);
}

int statx(int dir, const char *restrict path, int flags, unsigned int mask, struct statx *restrict info) {
  HOLD_OR_FAIL(path);
  return REAL(statx)(dir, path, flags, mask, info);
}

int access(const char *path, int how) {
  HOLD_OR_FAIL(path);
  return REAL(access)(path, how);
}

int faccessat(int dir, const char *path, int how, int flags) {
  HOLD_OR_FAIL(path);
  return REAL(faccessat)(dir, path, how, flags);
}

int unlink(const char *path) {
  HOLD_OR_FAIL(path);
  return REAL(unlink)(path);
}

int unlinkat(int dir, const char *path, int flags) {
  HOLD_OR_FAIL(path);
  return REAL(unlinkat)(dir, path, flags);
}

int truncate(const char *path, off_t length) {
  HOLD_OR_FAIL(path);
  return REAL(truncate)(path, length);
}
