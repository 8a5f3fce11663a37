/*
 * Builds the whole popup menu as a tree of template items and registers it with the platform
 * layer. Three small helpers make the commands, submenus and separators; the tree is put together
 * from the innermost submenus outward and handed over as one value.
 */
#include "app/menu_resource.h"

#include <utility>

#include "app/shell.h"

namespace {

MenuTemplateItem Command(UINT id, const char* text) {
  MenuTemplateItem item;
  item.text = text;
  item.id = id;
  return item;
}

// Takes the children by value and moves them into the item, so each popup owns its whole subtree.
// No id is set here: only the commands inside carry one.
MenuTemplateItem Popup(const char* text, std::vector<MenuTemplateItem> children) {
  MenuTemplateItem item;
  item.text = text;
  item.flags = MF_POPUP;
  item.children = std::move(children);
  return item;
}

MenuTemplateItem Separator() {
  MenuTemplateItem item;
  item.flags = MF_SEPARATOR;
  return item;
}

}  // namespace

std::vector<MenuTemplateItem> ZoomscapeMenuTemplate() {
  // The texts are the program's menu as users know it, blanks and spelling included.
  MenuTemplateItem move = Popup("move", {Command(CMD_SLOWER, "slower"),
                                         Command(CMD_FASTER, "faster"),
                                         Command(CMD_PAUSE, "pause")});
  MenuTemplateItem steer = Popup("steer", {Command(CMD_STEER_LINEAR, "linear"),
                                           Command(CMD_STEER_CURVED, "curved")});
  // The leading blank gives the two-digit rates the six characters of "100 Hz".
  MenuTemplateItem clock = Popup("clock", {Command(CMD_CLOCK_40, " 40 Hz"),
                                           Command(CMD_CLOCK_60, " 60 Hz"),
                                           Command(CMD_CLOCK_80, " 80 Hz"),
                                           Command(CMD_CLOCK_100, "100 Hz"),
                                           Command(CMD_CLOCK_120, "120 Hz")});
  // The braced list copies clock, so its entries must be complete by now; a later change to clock
  // would not reach the menu.
  MenuTemplateItem sync = Popup("sync", {Command(CMD_SYNC_NONE, "none"), clock,
                                         Command(CMD_SYNC_CHRONO, "chrono"),
                                         Command(CMD_SYNC_VBLANK, "vblank")});
  MenuTemplateItem windowed = Popup("windowed", {Command(CMD_WINDOWED_640, " 640 x 480 "),
                                                 Command(CMD_WINDOWED_800, " 800 x 600 "),
                                                 Command(CMD_WINDOWED_1024, "1024 x 768 ")});
  MenuTemplateItem fullscreen = Popup("fullscreen", {Command(CMD_FULLSCREEN_640, " 640 x 480 "),
                                                     Command(CMD_FULLSCREEN_800, " 800 x 600 "),
                                                     Command(CMD_FULLSCREEN_1024, "1024 x 768 "),
                                                     Command(CMD_NONE, "...")});
  MenuTemplateItem detail = Popup("detail", {Command(CMD_DETAIL_LOW, "low"),
                                             Command(CMD_DETAIL_MEDIUM, "medium"),
                                             Command(CMD_DETAIL_HIGH, "high")});
  MenuTemplateItem filter = Popup("filter", {Command(CMD_FILTER_NEAREST, "nearest"),
                                             Command(CMD_FILTER_LINEAR, "linear")});
  MenuTemplateItem display = Popup("display", {windowed, fullscreen, detail, filter, Separator(),
                                               Command(CMD_MINIMIZE, "mimimize")});
  // Separators take a position too: counted from 0, the one here is 4 and "save settings" is 5.
  MenuTemplateItem zoomscape = Popup("zoomscape", {move, steer, sync, display, Separator(),
                                                   Command(CMD_SAVE, "save settings"),
                                                   Command(CMD_HELP, "help..."),
                                                   Command(CMD_QUIT, "quit")});
  // The commands lie below two levels: element 0 is the textless popup, its child 0 is zoomscape,
  // and that one's child 0 is move.
  return {Popup("", {zoomscape})};
}

// The window loads the menu by kPopupMenuName, which matches this name only because case is
// ignored, so a change of spelling must be made in both.
BOOL RegisterMenuResources() {
  return RegisterMenuResource(kMenuResourceName, ZoomscapeMenuTemplate());
}
