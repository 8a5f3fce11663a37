#pragma once
// The popup menu of the program's window, as the platform layer's menu resource.

#include <vector>

#include "platform/win32_menu.h"

// The name the template is registered under.
inline constexpr const char* kMenuResourceName = "ZOOMSCAPE_POPUP";
// The name the window loads it by; resource names match without regard to case.
inline constexpr const char* kPopupMenuName = "zoomscape_PopUp";

// The template: one top-level popup with empty text, holding the single popup item
// "zoomscape" that opens the whole menu. Every item starts enabled and unchecked.
std::vector<MenuTemplateItem> ZoomscapeMenuTemplate();

// Registers the template once, before the first window is created; FALSE when the layer
// refuses it (the name is already taken).
BOOL RegisterMenuResources();
