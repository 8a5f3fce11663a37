#pragma once
// Menus and the program's resources (menus and icons).
//
// A resource is data: the program registers its menu templates and icon images under a
// name before it loads them; LoadMenu and LoadIcon then find them by that name, compared
// without regard to case. Every LoadMenu makes a new menu from the template, with every
// item as the template gives it. A menu lives until DestroyMenu of it or of the menu that
// holds it; menus still alive at exit are released by the layer.

#include <vector>

#include "platform/win32_types.h"
#include "platform/win32_palette.h"

// Item flags, in templates and in the menu calls.
#define MF_BYCOMMAND 0x0000u    // address an item by its command number, searching submenus
#define MF_BYPOSITION 0x0400u   // address an item by its position in this menu
#define MF_ENABLED 0x0000u
#define MF_GRAYED 0x0001u
#define MF_DISABLED 0x0002u
#define MF_UNCHECKED 0x0000u
#define MF_CHECKED 0x0008u
#define MF_POPUP 0x0010u
#define MF_STRING 0x0000u
#define MF_SEPARATOR 0x0800u

// TrackPopupMenu flags.
#define TPM_LEFTBUTTON 0x0000u
#define TPM_RIGHTBUTTON 0x0002u
#define TPM_LEFTALIGN 0x0000u
#define TPM_CENTERALIGN 0x0004u
#define TPM_RIGHTALIGN 0x0008u
#define TPM_TOPALIGN 0x0000u
#define TPM_VCENTERALIGN 0x0010u
#define TPM_BOTTOMALIGN 0x0020u
#define TPM_NONOTIFY 0x0080u
#define TPM_RETURNCMD 0x0100u

// Resource numbers given in place of a name (system icons and cursors).
#define MAKEINTRESOURCE(i) (reinterpret_cast<LPCSTR>(static_cast<UINT_PTR>(static_cast<WORD>(i))))
#define IS_INTRESOURCE(p) ((reinterpret_cast<UINT_PTR>(p) >> 16) == 0)
#define IDI_APPLICATION MAKEINTRESOURCE(32512)

// One item of a menu template: a command, a separator, or a popup opening children.
struct MenuTemplateItem {
  const char* text = "";
  UINT id = 0;
  UINT flags = 0;  // MF_POPUP (children follow), MF_SEPARATOR, MF_CHECKED, MF_GRAYED
  std::vector<MenuTemplateItem> children;
};

// One picture of an icon: width x height palette indexes, rows top down, and its palette.
struct IconImage {
  int width = 0;
  int height = 0;
  int colors = 0;  // palette size: 16 or 256
  std::vector<BYTE> pixels;
  std::vector<PALETTEENTRY> palette;
};

// Registers a menu template (the items of its top menu) under a name; FALSE for an empty name or one already taken.
BOOL RegisterMenuResource(LPCSTR name, const std::vector<MenuTemplateItem>& items);
// Registers an icon group (its pictures, any sizes) under a name; FALSE for an empty name, one already taken, or a picture whose pixels or palette do not fit its size.
BOOL RegisterIconResource(LPCSTR name, const std::vector<IconImage>& images);
// Forgets every registered resource (tests).
void ClearResources();

// A new menu made from the registered template of that name; null when none is registered.
HMENU LoadMenu(HINSTANCE instance, LPCSTR name);
// The submenu of the popup item at a position; null when there is none.
HMENU GetSubMenu(HMENU menu, int position);
// The number of items of a menu; -1 for an unknown menu.
int GetMenuItemCount(HMENU menu);
// Checks or unchecks an item (MF_BYCOMMAND | MF_CHECKED ...); the old state (MF_CHECKED or MF_UNCHECKED), or 0xFFFFFFFF when no such item exists.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
// Enables, greys or disables an item; the old state (MF_ENABLED, MF_GRAYED, MF_DISABLED), or 0xFFFFFFFF (-1) when no such item exists.
BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags);
// The state flags of an item (MF_CHECKED, MF_GRAYED, MF_POPUP, MF_SEPARATOR ...); 0xFFFFFFFF when no such item exists.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
// Destroys a menu and its submenus, taking it out of the menu that holds it; FALSE for an unknown or already destroyed menu.
BOOL DestroyMenu(HMENU menu);
// TRUE while the handle names a live menu.
BOOL IsMenu(HMENU menu);
// Shows the menu with its corner at the screen point and runs until the user chooses or dismisses; the choice is posted to the owner as WM_COMMAND (command number in the low word), or returned with TPM_RETURNCMD. FALSE (0) when nothing was chosen or the menu cannot be shown.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect);

// The registered icon of that name from the program's module, or a system icon (instance null, IDI_APPLICATION); null when there is none.
HICON LoadIcon(HINSTANCE instance, LPCSTR name);
// The pictures of a loaded icon; null for the system icon or an unknown handle.
const std::vector<IconImage>* GetIconImages(HICON icon);
