/* The floor for anything drawn through SDL2 and Mesa: a 640x480 OpenGL window that clears
   and swaps, paced by an absolute-deadline sleep (0 Hz: as fast as it can).
   Usage: minwindow SECONDS HZ */
#include <SDL.h>
#include <GL/gl.h>
#include <stdlib.h>
#include <time.h>

int main(int argc, char **argv) {
  const double seconds = argc > 1 ? atof(argv[1]) : 30.0;
  const double hz = argc > 2 ? atof(argv[2]) : 60.0;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_Window *window = SDL_CreateWindow("minwindow", 0, 0, 640, 480,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
  if (window == NULL) return 2;
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (context == NULL) return 3;
  SDL_GL_SetSwapInterval(0);
  struct timespec start, due;
  clock_gettime(CLOCK_MONOTONIC, &start);
  due = start;
  const long period = hz > 0 ? (long)(1e9 / hz) : 0;
  unsigned frames = 0;
  for (;;) {
    SDL_Event event;
    int quit = 0;
    while (SDL_PollEvent(&event)) quit |= event.type == SDL_QUIT;
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (quit || (now.tv_sec - start.tv_sec) + (now.tv_nsec - start.tv_nsec) * 1e-9 > seconds) break;
    if (period != 0) {
      due.tv_nsec += period;
      while (due.tv_nsec >= 1000000000L) { due.tv_nsec -= 1000000000L; due.tv_sec++; }
      clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, NULL);
    }
    glClearColor((frames & 255) / 255.0f, 0.2f, 0.4f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(window);
    frames++;
  }
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
