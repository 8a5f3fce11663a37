#include "platform/sdl/wayland_seat.h"

#include <wayland-client.h>

#include <cstdlib>
#include <cstring>

namespace sdl_platform {

namespace {

void Global(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
  if (std::strcmp(interface, "wl_seat") == 0) *static_cast<bool*>(data) = true;
}

void GlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kListener = {Global, GlobalRemove};

// SDL 2.26 starts its Wayland driver only when asked for by name; left to itself it
// takes X11 first.
bool WaylandAskedFor() {
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  return asked != nullptr && std::strncmp(asked, "wayland", 7) == 0;
}

}  // namespace

bool WaylandWithoutSeat() {
  if (!WaylandAskedFor()) return false;
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) return false;  // SDL finds no compositor either and says so
  bool seat = false;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kListener, &seat);
  const bool answered = wl_display_roundtrip(display) >= 0;
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  return answered && !seat;
}

}  // namespace sdl_platform
