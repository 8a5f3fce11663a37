// A window for the hack-mode tests to lend the program, as a screen saver lends its own:
// prints its id on standard output, then obeys one word a line on standard input:
// "size W H" resizes it, "destroy" destroys it, and the end of the input ends the client.
// Its visual is the screen's default one, as xscreensaver's window has for most hacks.
#include <X11/Xlib.h>
#include <poll.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
  const int width = argc > 1 ? std::atoi(argv[1]) : 320;
  const int height = argc > 2 ? std::atoi(argv[2]) : 240;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "host_window: no display\n");
    return 1;
  }
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, width,
                                            height, 0, 0, BlackPixel(display, 0));
  XStoreName(display, window, "zoomscape-test-host");
  XMapWindow(display, window);
  XSync(display, False);
  std::printf("0x%lx\n", window);
  std::fflush(stdout);
  char line[128];
  bool alive = true;
  for (;;) {
    pollfd in{0, POLLIN, 0};
    if (poll(&in, 1, 100) <= 0) {
      while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
      }
      continue;
    }
    if (std::fgets(line, sizeof line, stdin) == nullptr) break;
    int w = 0, h = 0;
    if (alive && std::sscanf(line, "size %d %d", &w, &h) == 2) {
      XResizeWindow(display, window, w, h);
    } else if (alive && std::strncmp(line, "destroy", 7) == 0) {
      XDestroyWindow(display, window);
      alive = false;
    }
    XSync(display, False);
    std::printf("done\n");
    std::fflush(stdout);
  }
  XCloseDisplay(display);
  return 0;
}
