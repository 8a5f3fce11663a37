// Menus made from registered templates, shared by both backends. Every live menu tree is
// owned here, so a handle can be checked before use and nothing leaks at exit.

#include <algorithm>

#include "platform/common/core.h"
#include "platform/common/core_state.h"
#include "platform/menu_object.h"

bool MenuItem::IsSeparator() const { return (flags & MF_SEPARATOR) != 0; }
bool MenuItem::IsChecked() const { return (flags & MF_CHECKED) != 0; }
bool MenuItem::IsGrayed() const { return (flags & (MF_GRAYED | MF_DISABLED)) != 0; }

namespace core {
namespace {

// Templates and live menus are kept apart: LoadMenu builds a new tree each time, so a check mark
// set in one loaded menu does not show in another. Only top-level menus stand in roots; a submenu
// belongs to the item that opens it.
struct MenuState {
  std::map<std::string, std::vector<MenuTemplateItem>> templates;  // by lower-case name
  std::vector<std::unique_ptr<MenuObject>> roots;
};

MenuState& Menus() {
  static MenuState* state = new MenuState;  // never destroyed, as the core's state
  return *state;
}

// Builds the tree from the top down. The parent pointer handed to the children stays valid while
// items grows and when the result is moved out, because the MenuObject itself stays at one heap
// address.
std::unique_ptr<MenuObject> Build(const std::vector<MenuTemplateItem>& items, MenuObject* parent) {
  auto menu = std::make_unique<MenuObject>();
  menu->parent = parent;
  for (const MenuTemplateItem& t : items) {
    MenuItem item;
    item.text = t.text ? t.text : "";
    // Template flags outside this set are dropped, so GetMenuState reports none of them.
    item.flags = t.flags & (MF_POPUP | MF_SEPARATOR | MF_CHECKED | MF_GRAYED | MF_DISABLED);
    if (t.flags & MF_POPUP) {
      item.submenu = Build(t.children, menu.get());
    } else {
      item.id = t.id;
    }
    menu->items.push_back(std::move(item));
  }
  return menu;
}

// Compares addresses and never reads through menu, so a handle to a menu already freed can be
// tested here.
bool Contains(const MenuObject* tree, const MenuObject* menu) {
  if (tree == menu) return true;
  for (const MenuItem& item : tree->items)
    if (item.submenu && Contains(item.submenu.get(), menu)) return true;
  return false;
}

// Searches depth first, so of several items with the same id the first in menu order wins. An item
// with a submenu is searched through but never returned itself.
MenuItem* FindByCommand(MenuObject* menu, UINT id) {
  for (MenuItem& item : menu->items) {
    if (item.submenu) {
      if (MenuItem* inner = FindByCommand(item.submenu.get(), id)) return inner;
    } else if (!item.IsSeparator() && item.id == id) {
      return &item;
    }
  }
  return nullptr;
}

// A position counts in this menu alone, while a command id is looked up in its submenus too. The
// pointer leads into the menu's items and lasts only as long as they do.
MenuItem* Find(HMENU menu, UINT item, UINT flags) {
  if (!IsMenu(menu)) return nullptr;
  if (flags & MF_BYPOSITION) return item < menu->items.size() ? &menu->items[item] : nullptr;
  return FindByCommand(menu, item);
}

}  // namespace

void ResetMenus() {
  // Every handle given out before is dead after this, and IsMenu refuses it.
  Menus().roots.clear();
  Menus().templates.clear();
}

void ClearMenuTemplates() { Menus().templates.clear(); }

bool HasMenuTemplate(const std::string& key) { return Menus().templates.count(key) != 0; }

}  // namespace core

BOOL RegisterMenuResource(LPCSTR name, const std::vector<MenuTemplateItem>& items) {
  const std::string key = core::Lower(name);
  // A name already registered keeps its first items; names differing only in case count as the
  // same.
  if (key.empty() || core::HasMenuTemplate(key)) return FALSE;
  core::Menus().templates.emplace(key, items);
  return TRUE;
}

HMENU LoadMenu(HINSTANCE /*instance*/, LPCSTR name) {
  // An integer resource id is no address of a string, so it must be turned away before Lower reads
  // the name.
  if (name == nullptr || IS_INTRESOURCE(name)) return nullptr;
  auto& state = core::Menus();
  auto found = state.templates.find(core::Lower(name));
  if (found == state.templates.end()) return nullptr;
  state.roots.push_back(core::Build(found->second, nullptr));
  return state.roots.back().get();
}

BOOL IsMenu(HMENU menu) {
  if (menu == nullptr) return FALSE;
  for (const auto& root : core::Menus().roots)
    if (core::Contains(root.get(), menu)) return TRUE;
  return FALSE;
}

HMENU GetSubMenu(HMENU menu, int position) {
  if (!IsMenu(menu) || position < 0 || static_cast<size_t>(position) >= menu->items.size()) return nullptr;
  return menu->items[position].submenu.get();
}

int GetMenuItemCount(HMENU menu) { return IsMenu(menu) ? static_cast<int>(menu->items.size()) : -1; }

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
  MenuItem* found = core::Find(menu, item, flags);
  // Not 0, which is the answer for an item found unchecked.
  if (found == nullptr) return 0xFFFFFFFFu;
  const DWORD old = found->flags & MF_CHECKED;
  found->flags = (found->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
  return old;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags) {
  MenuItem* found = core::Find(menu, item, flags);
  // Not 0, which would mean that the item was enabled before.
  if (found == nullptr) return -1;
  const BOOL old = static_cast<BOOL>(found->flags & (MF_GRAYED | MF_DISABLED));
  found->flags = (found->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  return old;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  MenuItem* found = core::Find(menu, item, flags);
  if (found == nullptr) return 0xFFFFFFFFu;
  return found->flags;
}

BOOL DestroyMenu(HMENU menu) {
  if (!IsMenu(menu)) return FALSE;
  auto& roots = core::Menus().roots;
  if (menu->parent == nullptr) {
    // Freeing the root frees its submenus with it, so their handles die too.
    std::erase_if(roots, [menu](const auto& root) { return root.get() == menu; });
    return TRUE;
  }
  // A submenu leaves the menu that holds it; its popup item stays, opening nothing.
  MenuObject* parent = menu->parent;
  for (MenuItem& item : parent->items) {
    if (item.submenu.get() == menu) {
      // This frees menu and everything below it, which is why parent was read first and menu is
      // not touched again.
      item.submenu.reset();
      item.flags &= ~MF_POPUP;
      break;
    }
  }
  return TRUE;
}
