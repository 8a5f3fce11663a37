// A screen saver destroying the hack's window at the worst moments of its start, preloaded
// into the real program. The window $ZS_GONE_WINDOW is destroyed from a connection of this
// library's own, once, at $ZS_GONE_AT:
//   window   as soon as the program's record of it is made (SDL_CreateWindowFrom returns);
//   context  as the program asks for an OpenGL context on it (SDL_GL_CreateContext).
// The destroy is waited for up to half a second, so that, when the server serves it, the
// window is certainly gone before the program goes on; a server held by the program serves
// it only later. Once the window is destroyed, the stack below the context's making is
// filled with an address that cannot be read first: what a look at the gone window leaves
// unanswered and is used all the same then fails every time, not only when the stack
// happened to hold such garbage. What happened is written to $ZS_GONE_NOTE, one line: "destroyed before the
// <moment>" or "destroy waiting at the <moment>", then, for the context, "the context was
// made before the destroy was served" when the destroy was still waiting once it was made.
// SDL's own header stays with the platform layer: its window and context are pointers to
// pass on, and are declared as such.
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static Display* own;  // opened at load: a connection made while the server is held would wait
static Window doomed;
static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t served = PTHREAD_COND_INITIALIZER;
static int done;

__attribute__((constructor)) static void OpenOwnConnection(void) {
  const char* window = getenv("ZS_GONE_WINDOW");
  if (window == NULL) return;
  doomed = strtoul(window, NULL, 0);
  own = XOpenDisplay(NULL);
}

static void Note(const char* line) {
  const char* path = getenv("ZS_GONE_NOTE");
  FILE* note = path != NULL ? fopen(path, "a") : NULL;
  if (note == NULL) return;
  fprintf(note, "%s\n", line);
  fclose(note);
}

static void* Destroy(void* unused) {
  (void)unused;
  XDestroyWindow(own, doomed);
  XSync(own, False);
  pthread_mutex_lock(&lock);
  done = 1;
  pthread_cond_signal(&served);
  pthread_mutex_unlock(&lock);
  return NULL;
}

static int Served(void) {
  pthread_mutex_lock(&lock);
  const int answer = done;
  pthread_mutex_unlock(&lock);
  return answer;
}

// Destroys the window if this is the moment asked for; true when it did.
static int DestroyAt(const char* moment) {
  static int destroyed;
  const char* asked = getenv("ZS_GONE_AT");
  if (own == NULL || destroyed || asked == NULL || strcmp(asked, moment) != 0) return 0;
  destroyed = 1;
  pthread_t thread;
  if (pthread_create(&thread, NULL, Destroy, NULL) != 0) return 0;
  pthread_detach(thread);
  struct timespec until;
  clock_gettime(CLOCK_REALTIME, &until);
  until.tv_nsec += 500 * 1000 * 1000;
  if (until.tv_nsec >= 1000 * 1000 * 1000) {
    until.tv_sec += 1;
    until.tv_nsec -= 1000 * 1000 * 1000;
  }
  pthread_mutex_lock(&lock);
  while (!done && pthread_cond_timedwait(&served, &lock, &until) == 0) {
  }
  const int gone = done;
  pthread_mutex_unlock(&lock);
  char line[80];
  snprintf(line, sizeof line, "%s the %s", gone ? "destroyed before" : "destroy waiting at", moment);
  Note(line);
  return 1;
}

// Not a canonical address on x86-64 (nor a mapped one elsewhere): reading it faults.
__attribute__((noinline)) static void FillStackBelow(void) {
  volatile uintptr_t below[4096];
  for (size_t i = 0; i < sizeof below / sizeof below[0]; ++i) below[i] = (uintptr_t)0x0badbad0badbad00ull;
}

void* SDL_CreateWindowFrom(const void* data);
void* SDL_GL_CreateContext(void* window);

void* SDL_CreateWindowFrom(const void* data) {
  static void* (*real)(const void*);
  if (real == NULL) real = (void* (*)(const void*))dlsym(RTLD_NEXT, "SDL_CreateWindowFrom");
  void* window = real(data);
  DestroyAt("window");
  return window;
}

void* SDL_GL_CreateContext(void* window) {
  static void* (*real)(void*);
  if (real == NULL) real = (void* (*)(void*))dlsym(RTLD_NEXT, "SDL_GL_CreateContext");
  const int now = DestroyAt("context");
  static int filled;
  if (!filled && own != NULL && getenv("ZS_GONE_AT") != NULL) {
    filled = 1;
    FillStackBelow();
  }
  void* context = real(window);
  if (now && !Served()) Note("the context was made before the destroy was served");
  return context;
}
