// Built when the real popup menu is not part of the library: nothing is shown and the
// menu counts as dismissed.

#include "platform/sdl/popup_menu.h"

UINT sdl_platform::RunPopupMenu(const PopupRequest& /*request*/) { return 0; }
