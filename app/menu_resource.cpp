#include "app/menu_resource.h"

#include <utility>

#include "app/menu_table.h"

namespace {

// The items of entries[*i] and those after it at that depth, each popup with the deeper
// items that follow it; *i ends at the first entry less deep.
std::vector<MenuTemplateItem> Items(const std::vector<MenuEntry>& entries, size_t* i, int depth) {
  std::vector<MenuTemplateItem> items;
  while (*i < entries.size() && entries[*i].depth == depth) {
    const MenuEntry& entry = entries[(*i)++];
    MenuTemplateItem item;
    if (entry.text == nullptr) {
      item.flags = MF_SEPARATOR;
    } else {
      item.text = entry.text;
      item.id = entry.command;
    }
    if (entry.popup) {
      item.flags = MF_POPUP;
      item.children = Items(entries, i, depth + 1);
    }
    items.push_back(std::move(item));
  }
  return items;
}

}  // namespace

std::vector<MenuTemplateItem> ZoomscapeMenuTemplate() {
  size_t i = 0;
  return Items(MenuEntries(), &i, 0);
}

// The window loads the menu by kPopupMenuName, which matches this name only because case is
// ignored, so a change of spelling must be made in both.
BOOL RegisterMenuResources() {
  return RegisterMenuResource(kMenuResourceName, ZoomscapeMenuTemplate());
}
