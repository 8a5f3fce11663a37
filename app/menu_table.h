#pragma once
// The popup menu as one table: each entry's place in the tree, command, text, action and
// the check or grey state it takes from the settings. The menu resource, RunCommand and
// SyncMenu are all driven by it, so a new entry is a line here and its action.

#include <cstdint>
#include <vector>

#include "app/settings.h"
#include "platform/win32.h"

struct MenuEntry {
  int depth;         // 0: the top popup; a popup's items follow it one level deeper
  UINT command;      // CMD_NONE for popups, separators and "..."
  const char* text;  // null: a separator
  bool popup;
  // The action with the entry's value; null: the command only brings the menu up to date.
  void (*run)(HWND hWnd, int32_t value);
  int32_t value;
  // The mark and the grey state in line with the settings; null: SyncMenu leaves them.
  bool (*checked)(const Settings& s, int32_t value);
  bool (*greyed)(const Settings& s, int32_t value);
};

// The whole menu, in the order the user sees it.
const std::vector<MenuEntry>& MenuEntries();
// Runs the command's action; false when it ended the run ("quit").
bool RunCommand(HWND hWnd, UINT command);

// What the keys share with the menu's commands.
void StepSpeed(int step);
void TogglePause();
void MarkPause(HMENU menu);
void ApplyDisplay(int32_t xRes, int32_t fullScreen);
