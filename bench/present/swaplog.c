/* LD_PRELOAD library: appends the CLOCK_MONOTONIC time (ns) at which every
   SDL_GL_SwapWindow returns, one a line, to the file named by $SWAPLOG. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static FILE *out;
static void (*swap)(void *);

static long long Now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000000000LL + t.tv_nsec;
}

void SDL_GL_SwapWindow(void *window) {
  if (swap == NULL) {
    swap = (void (*)(void *))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    const char *name = getenv("SWAPLOG");
    out = fopen(name != NULL ? name : "/dev/null", "w");
    if (out != NULL) setvbuf(out, NULL, _IOFBF, 1 << 16);
  }
  swap(window);
  if (out != NULL) fprintf(out, "%lld\n", Now());
}

__attribute__((destructor)) static void Close(void) {
  if (out != NULL) fclose(out);
}
