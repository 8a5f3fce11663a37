// The fake backend's cursor, clock, message boxes, popup menu, console and system
// information: all scripted, all recorded.

#include <cstdio>
#include <cstring>

#include "platform/desktop.h"
#include "platform/fake/fake_state.h"

namespace fake {

// Runs cursor, clock, message boxes, popup menu and console without real waiting or a real user.
// The performance counter is a plain number that moves by SetCounter, by a step per read, or by
// Sleep and WaitForPerformanceCount. A sleep or wait hook replaces that default advance, so it
// must move the counter itself if time is to pass; the message box hook only adds to the normal
// course. The tick count is set separately and does not follow the counter.
void SetCursor(int screenX, int screenY) { State().cursor = POINT{screenX, screenY}; }
POINT Cursor() { return State().cursor; }
void SetCursorImmovable(bool immovable) { State().cursorImmovable = immovable; }

void SetCounterFrequency(LONGLONG ticksPerSecond) { State().frequency = ticksPerSecond; }
void SetCounter(LONGLONG value) { State().counter = value; }
LONGLONG Counter() { return State().counter; }
void SetCounterStepPerRead(LONGLONG ticks) { State().stepPerRead = ticks; }
void SetSleepAdvance(LONGLONG ticks) { State().sleepAdvance = ticks; }
void SetSleepHook(std::function<void(DWORD)> hook) { State().sleepHook = std::move(hook); }
void SetWaitLateness(LONGLONG ticks) { State().waitLateness = ticks; }
void SetWaitHook(std::function<void(LONGLONG)> hook) { State().waitHook = std::move(hook); }
void SetTickCount(DWORD milliseconds) { State().tickCount = milliseconds; }
void SetIdleHook(std::function<void()> hook) { State().idleHook = std::move(hook); }

// Refers to the live record: later boxes appear in it and may move its elements, so keep no
// reference to a single entry across a MessageBox call.
const std::vector<MessageBoxCall>& MessageBoxes() { return State().boxes; }
void SetMessageBoxHook(std::function<void(const MessageBoxCall&)> hook) { State().boxHook = std::move(hook); }
void SetPopupMenuAnswer(UINT command) { State().popupAnswer = command; }
const std::vector<PopupMenuCall>& PopupMenus() { return State().popups; }

std::string ConsoleOutput() { return State().console; }
bool ConsoleAllocated() { return State().consoleAllocated; }
void SetSystemInfo(const SYSTEM_INFO& info) { State().systemInfo = info; }
void SetVersionInfo(const OSVERSIONINFO& info) { State().versionInfo = info; }
void SetOperatingSystemName(const std::string& name) { State().systemName = name; }

}  // namespace fake

using fake::State;

namespace {

// Console handles: addresses that stand for the three streams.
int consoleStreams[3];

}  // namespace

BOOL GetCursorPos(POINT* point) {
  if (point == nullptr) return FALSE;
  *point = State().cursor;
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  fake::Note("SetCursorPos", std::to_string(x) + "," + std::to_string(y));
  // The attempt is already in the log, though the cursor stays where it was.
  if (State().cursorImmovable) return FALSE;
  State().cursor = POINT{x, y};
  return TRUE;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
  if (count == nullptr) return FALSE;
  count->QuadPart = State().counter;
  // The step is added after the value is handed out: from 100 with a step of 5, two reads give 100
  // and 105. A non-zero step lets loops that poll the clock come to an end.
  State().counter += State().stepPerRead;
  return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (frequency == nullptr) return FALSE;
  frequency->QuadPart = State().frequency;
  // A frequency of 0 scripts a machine without a performance counter: 0 is written and the call
  // fails.
  return State().frequency != 0 ? TRUE : FALSE;
}

DWORD core::MessageTime() { return State().tickCount; }

void Sleep(DWORD milliseconds) {
  fake::Note("Sleep", std::to_string(milliseconds));
  if (State().sleepHook) {
    State().sleepHook(milliseconds);
  } else {
    // Advances by the scripted ticks whatever the requested milliseconds; at the default of 0 the
    // clock stands still.
    State().counter += State().sleepAdvance;
  }
}

BOOL WaitForPerformanceCount(LONGLONG dueCount) {
  fake::Note("WaitForPerformanceCount", std::to_string(dueCount));
  if (State().waitHook) {
    State().waitHook(dueCount);
  } else if (State().counter < dueCount) {
    // Jumps to the due count plus the lateness: due 1000 with lateness 30 leaves 1030. A counter
    // already at or past the due count is not touched, so time never runs backwards here.
    State().counter = dueCount + State().waitLateness;
  }
  return TRUE;
}

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  // Null texts become empty strings, since a std::string cannot be built from a null pointer.
  fake::MessageBoxCall call{owner, text ? text : "", caption ? caption : "", type};
  fake::Note("MessageBox", call.caption + ": " + call.text);
  State().boxes.push_back(call);
  // The hook gets the local copy, not the stored entry, so it may open another message box and
  // grow the list without losing its argument.
  if (State().boxHook) State().boxHook(call);
  if (text == nullptr) return 0;
  // The low four bits name the button set and the icon bits lie above them, so MB_YESNO with an
  // icon still answers IDYES.
  return (type & 0xF) == MB_YESNO ? IDYES : IDOK;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int /*reserved*/, HWND owner, const RECT* /*rect*/) {
  fake::Note("TrackPopupMenu", std::to_string(x) + "," + std::to_string(y) + " flags=" + core::Hex(flags));
  State().popups.push_back(fake::PopupMenuCall{menu, flags, x, y, owner});
  // An invalid menu is refused only after the call was recorded.
  if (!IsMenu(menu)) return FALSE;
  const UINT answer = State().popupAnswer;
  // With TPM_RETURNCMD the command is the return value and nothing is posted. Otherwise it reaches
  // the owner as WM_COMMAND, and an answer of 0 stands for a menu dismissed without a choice.
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(answer);
  if (answer == 0) return FALSE;
  if (core::IsLive(owner)) core::Post(owner, WM_COMMAND, MAKEWPARAM(answer, 0), 0);
  return TRUE;
}

BOOL AllocConsole() {
  fake::Note("AllocConsole", "");
  if (State().consoleAllocated) return FALSE;
  State().consoleAllocated = true;
  return TRUE;
}

BOOL FreeConsole() {
  fake::Note("FreeConsole", "");
  if (!State().consoleAllocated) return FALSE;
  // Text written so far stays in the record, so a test can read it after the console is gone.
  State().consoleAllocated = false;
  return TRUE;
}

HANDLE GetStdHandle(DWORD which) {
  if (which == STD_INPUT_HANDLE) return &consoleStreams[0];
  if (which == STD_OUTPUT_HANDLE) return &consoleStreams[1];
  if (which == STD_ERROR_HANDLE) return &consoleStreams[2];
  return INVALID_HANDLE_VALUE;
}

BOOL WriteConsole(HANDLE console, const void* text, DWORD count, DWORD* written, LPVOID /*reserved*/) {
  if (written != nullptr) *written = 0;
  // Only the output and error streams can be written, and both go into one string in the order of
  // the calls. The count was zeroed above, so a refused call reports nothing written.
  if ((console != &consoleStreams[1] && console != &consoleStreams[2]) || text == nullptr) return FALSE;
  State().console.append(static_cast<const char*>(text), count);
  if (written != nullptr) *written = count;
  return TRUE;
}

void GetSystemInfo(SYSTEM_INFO* info) {
  if (info != nullptr) *info = State().systemInfo;
}

BOOL GetVersionEx(OSVERSIONINFO* info) {
  // As in Win32, the caller must fill in the size before the call.
  if (info == nullptr || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFO)) return FALSE;
  *info = State().versionInfo;
  // The scripted record may carry another size; the caller's struct keeps the right one for its
  // next call.
  info->dwOSVersionInfoSize = sizeof(OSVERSIONINFO);
  return TRUE;
}

// Points into the state, so it holds only until the name is set again or Reset() runs.
const char* GetOperatingSystemName() { return State().systemName.c_str(); }

// A fake window system never goes away: the last words are only kept.
void OnWindowSystemLost(void (*lastWords)()) { State().lastWords = lastWords; }
