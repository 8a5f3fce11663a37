// A window going at the worst moment, as the OpenGL driver sees it, preloaded into the real
// program: from the ZS_GONE_AFTER-th call on, every XGetGeometry of the window
// $ZS_GONE_WINDOW fails as it does for a window destroyed meanwhile, and, as Xlib, writes
// none of its answers. The program's other looks at the window still find it, so it goes on
// drawing.
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <stdlib.h>

Status XGetGeometry(Display* display, Drawable drawable, Window* root, int* x, int* y,
                    unsigned int* width, unsigned int* height, unsigned int* border,
                    unsigned int* depth) {
  static Status (*real)(Display*, Drawable, Window*, int*, int*, unsigned int*, unsigned int*,
                        unsigned int*, unsigned int*);
  static int calls;
  if (real == NULL) real = dlsym(RTLD_NEXT, "XGetGeometry");
  const char* window = getenv("ZS_GONE_WINDOW");
  const char* after = getenv("ZS_GONE_AFTER");
  if (window != NULL && strtoul(window, NULL, 0) == drawable && ++calls > (after ? atoi(after) : 0)) {
    return 0;
  }
  return real(display, drawable, root, x, y, width, height, border, depth);
}
