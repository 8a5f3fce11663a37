// Prints the X server's screen saver state as the MIT-SCREEN-SAVER extension reports it:
// "on" (the saver is showing), "off" (it is not), "disabled" (it cannot come), then the
// milliseconds until it comes (off) or since it came (on). For the window tests, which
// watch whether a program holds the saver off; exit status 1 without a display or the
// extension.
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <cstdio>

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "screen_saver_state: no display\n");
    return 1;
  }
  int event = 0, error = 0;
  XScreenSaverInfo* info = XScreenSaverAllocInfo();
  if (info == nullptr || !XScreenSaverQueryExtension(display, &event, &error) ||
      !XScreenSaverQueryInfo(display, DefaultRootWindow(display), info)) {
    std::fprintf(stderr, "screen_saver_state: no MIT-SCREEN-SAVER extension\n");
    XCloseDisplay(display);
    return 1;
  }
  const char* state = info->state == ScreenSaverOn ? "on" : info->state == ScreenSaverOff ? "off" : "disabled";
  std::printf("%s %lu\n", state, info->til_or_since);
  XFree(info);
  XCloseDisplay(display);
  return 0;
}
