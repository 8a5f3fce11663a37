#pragma once
// What an HMENU points at: a menu held in memory, its items in order with their current
// check and grey state, popup items owning their submenu. Both backends and the popup
// code walk this; programs change it only through the menu calls.

#include <memory>
#include <string>
#include <vector>

#include "platform/win32_types.h"

struct MenuObject;

struct MenuItem {
  UINT id = 0;          // command number (0 for popups and separators)
  std::string text;     // shown text, blanks included
  UINT flags = 0;       // MF_POPUP, MF_SEPARATOR, MF_CHECKED, MF_GRAYED, MF_DISABLED
  std::unique_ptr<MenuObject> submenu;  // set exactly for MF_POPUP items

  bool IsPopup() const { return submenu != nullptr; }
  bool IsSeparator() const;
  bool IsChecked() const;
  bool IsGrayed() const;  // greyed or disabled: cannot be chosen
};

struct MenuObject {
  std::vector<MenuItem> items;
  MenuObject* parent = nullptr;  // the menu whose popup item owns this one; null for a top menu
};
