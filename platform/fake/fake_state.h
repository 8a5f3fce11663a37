/*
 * Gathers what the fake backend's source files share: setters write it, the platform calls read it
 * and add their records, and all of them reach it through State(). The member initialisers are the
 * defaults a test starts from, with each scripted failure off. A new field therefore needs only an
 * initialiser to take part in Reset(); formats, systemInfo and versionInfo get their real defaults
 * in Fresh().
 */
#pragma once
// The fake backend's scripted answers and records, in one struct that Reset() rebuilds.

#include <map>

#include "platform/common/core.h"
#include "platform/fake/fake_control.h"

// What an HGLRC points at. Its address is its identity; the DC is the one it was created for.
struct PlatformGLContext {
  HDC dc = nullptr;
};

namespace fake {

struct FakeState {
  std::vector<Call> calls;
  // display
  Mode desktop{1024, 768, 16, 75};
  Mode current{1024, 768, 16, 75};
  std::vector<Mode> modes{{640, 480, 16, 60}, {800, 600, 16, 60}, {1024, 768, 16, 75}};
  LONG changeResult = DISP_CHANGE_SUCCESSFUL;
  Mode setInstead{};  // width 0: the requested mode
  bool displayRequired = false;
  std::function<void(bool)> displayRequiredHook;
  // windows
  bool registerFails = false;
  bool createFails = false;
  bool lendsForeignHost = false;
  void (*lastWords)() = nullptr;  // OnWindowSystemLost
  // Border widths on the four sides, not a rectangle: a client area 100 wide gives a window of 8 +
  // 100 + 8 = 116.
  RECT frame{8, 31, 8, 8};
  // cursor
  POINT cursor{0, 0};
  bool cursorImmovable = false;
  std::function<void()> idleHook;
  // timer
  LONGLONG frequency = 10000000;
  LONGLONG counter = 0;
  LONGLONG stepPerRead = 0;
  LONGLONG sleepAdvance = 0;
  std::function<void(DWORD)> sleepHook;
  LONGLONG waitLateness = 0;
  std::function<void(LONGLONG)> waitHook;
  DWORD tickCount = 0;
  // pixel formats and contexts
  std::vector<PIXELFORMATDESCRIPTOR> formats;
  int chosenFormat = 1;
  PIXELFORMATDESCRIPTOR lastRequest{};
  bool setPixelFormatFails = false;
  bool createContextFails = false;
  bool makeCurrentFails = false;
  bool swapIntervalSettable = false;
  std::map<std::string, bool> procFound;
  int swapInterval = -1;
  std::vector<std::unique_ptr<PlatformGLContext>> contexts;
  // Borrowed from contexts: null or one of the entries there, never owned here.
  HGLRC currentContext = nullptr;
  // boxes and menus
  std::vector<MessageBoxCall> boxes;
  std::function<void(const MessageBoxCall&)> boxHook;
  UINT popupAnswer = 0;
  std::vector<PopupMenuCall> popups;
  // console and system
  std::string console;
  bool consoleAllocated = false;
  SYSTEM_INFO systemInfo{};
  OSVERSIONINFO versionInfo{};
  std::string systemName = "Windows";
};

FakeState& State();
void Note(const char* name, const std::string& args);
PIXELFORMATDESCRIPTOR DefaultFormat();

}  // namespace fake
