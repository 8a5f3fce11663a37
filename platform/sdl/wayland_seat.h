#pragma once
// SDL 2.26's Wayland driver dereferences the compositor's input seat while it starts, and
// dies when there is none (a headless compositor has no seat): whether the compositor SDL
// would talk to has one is asked first, on a connection of our own.

namespace sdl_platform {

// True when SDL is about to start its Wayland driver (asked for by SDL_VIDEODRIVER) on a
// compositor that offers no wl_seat; false in every other case, also when there is no
// compositor to ask.
bool WaylandWithoutSeat();

}  // namespace sdl_platform
