#pragma once
// The icon group of the program's window, as the platform layer's resource.

#include <vector>

#include "platform/win32_menu.h"

// The name the group is registered under; LoadIcon finds it as "zoomscape_Icon" too.
inline constexpr const char* kIconResourceName = "ZOOMSCAPE_ICON";

// The group's pictures: 32 x 32 with 16 colours, then 48 x 48 with 256 colours.
std::vector<IconImage> ZoomscapeIconImages();

// Registers the group once, before the window class is registered; FALSE when the layer
// refuses it (a name already taken, or a picture that does not fit its size).
BOOL RegisterIconResources();
