#pragma once
// The shared state of the platform layer, in one place so that it can be reset.

#include <array>

#include "platform/common/core.h"

struct PlatformInstance {
  int unused = 0;
};

namespace core {

struct ClassEntry {
  WNDCLASSEX wc;
  std::string name;
};

struct CoreState {
  std::map<std::string, ClassEntry> classes;  // by lower-case name
  std::vector<std::unique_ptr<PlatformWindow>> windows;
  std::vector<HWND> order;
  std::deque<MSG> queue;
  bool quit = false;
  int quitCode = 0;
  HWND active = nullptr;
  bool appActive = false;
  HWND focus = nullptr;
  // Virtual keys down as of the last key message taken from the queue (GetKeyState).
  std::array<bool, 256> keysDown{};
  PlatformDC screenDC;
  PlatformInstance module;
  int nextAtom = 0xC000;
};

CoreState& State();
std::string Lower(const char* text);
void Activation(HWND hWnd, bool active, bool minimized, bool sendNow);

// Reset hooks of the other shared pieces.
void ResetMenus();
void ResetPalettes();
void ClearMenuTemplates();
int LivePalettes();

}  // namespace core
