// The window procedure: window management goes to the GLwindow, the shell handles the
// keyboard, the mouse buttons and the menu commands.

#include <cstdio>
#include <new>
#include <string>

#include "app/file_paths.h"
#include "app/menu_resource.h"
#include "app/menu_table.h"
#include "app/program.h"
#include "app/screen_notices.h"
#include "app/screenshot.h"
#include "app/settings.h"
#include "app/shell.h"
#include "diag/error_record.h"
#include "diag/log.h"
#include "osd/notices.h"
#include "zoom/choices.h"


namespace {


const char kHelpText[] =
    "keep the cursor over the area you want to move to \n\n"
    " right click to display menu \n\n"
    " press [up arrow] to speed up, [down arrow] to slow down \n"
    " press [p] to toggle pause \n"
    " press [Escape] to exit \n\n";

// F1's box: the guide's keys and every key added since, in the guide's words.
const char kKeysText[] =
    "keep the cursor over the area you want to move to \n\n"
    " right click to display menu \n\n"
    " press [up arrow] to speed up, [down arrow] to slow down \n"
    " press [p] to toggle pause \n"
    " press [s] to move one step while paused \n"
    " press [a] to switch the autopilot on or off \n"
    " press [F1] to show these keys \n"
    " press [F11] to fill the screen, and again to go back \n"
    " press [F12] to save the frame on screen as a picture \n"
    " press [Shift+F12] to save the whole picture \n"
    " press [Escape] to exit \n\n";

const char* RecordText() {
  const char* text = GLwindowErrors().Text();
  return text ? text : "";
}

// Packed client coordinates of a button message, as unsigned 16-bit numbers.
POINT PressPoint(LPARAM lParam) {
  return POINT{static_cast<LONG>(LOWORD(lParam)), static_cast<LONG>(HIWORD(lParam))};
}

void OnCreateMessage(HWND hWnd, WPARAM wParam, LPARAM lParam) {
  if (glwindow.OnCREATE(hWnd, wParam, lParam) == 0) {
    ShowFailure(nullptr, RecordText(), "GLwindow");
    // The engine's build that follows finds no context and ends the run as failed.
    PostQuitMessage(0);
  }
  // Every window starts with a fresh, unmarked menu. The one loaded for the window
  // before is released here, so that mode switches do not pile up menus.
  if (shell.loadedMenu && IsMenu(shell.loadedMenu)) DestroyMenu(shell.loadedMenu);
  shell.loadedMenu = LoadMenu(GetModuleHandle(nullptr), kPopupMenuName);
  shell.popupMenu = GetSubMenu(shell.loadedMenu, 0);
}

// Bit 30 of a key message: the key was already down, so this press is its auto-repeat.
bool Repeated(LPARAM info) { return (info & (LPARAM{1} << 30)) != 0; }

void OnKeyDown(WPARAM key, LPARAM info) {
  if (key == VK_UP) StepSpeed(+1);
  else if (key == VK_DOWN) StepSpeed(-1);
  else if (key == VK_F1 && !Repeated(info)) ShowKeys();
  else if (key == VK_F11) ToggleDesktopFullScreen();
  else if ((key == VK_F12 || key == VK_SNAPSHOT) && !Repeated(info)) {
    // One shot a press: a key held down would fill the folder with the same picture.
    std::string pathOrReason;
    const bool saved = TakeScreenshot(GetKeyState(VK_SHIFT) < 0 ? ShotKind::Picture : ShotKind::Frame, &pathOrReason);
    Notify(ScreenshotNotice(saved, pathOrReason));
  }
}

void OnRightButton(HWND hWnd, LPARAM lParam) {
  shell.clickPoint = PressPoint(lParam);
  if (shell.settings.Menu == 0 || shell.popupMenu == nullptr) return;
  // The arrow keys change the speed and an activation ends a pause without touching the
  // menu, so it is brought in line with what is in force as it opens.
  SyncMenu(shell.popupMenu, shell.settings);
  MarkPause(shell.popupMenu);
  ClientToScreen(hWnd, &shell.clickPoint);
  TrackPopupMenu(shell.popupMenu, TPM_RIGHTBUTTON, shell.clickPoint.x, shell.clickPoint.y, 0, hWnd,
                 nullptr);
  // No frame ran while the menu was open.
  zoomer.BreakTiming();
}

void OnLeftButton(LPARAM lParam) {
  shell.clickPoint = PressPoint(lParam);
  if (shell.clickPoint.x != 0 || shell.clickPoint.y != 0) return;
  shell.settings.Menu = shell.settings.Menu == 0 ? 1 : 0;
  Notify(MenuNotice(shell.settings.Menu != 0));
}

// Every menu command puts the pointer back where the right click was; that move is the
// program's, not the user's.
void PutPointerBack() {
  POINT client = shell.clickPoint;
  if (glwindow.hWnd != nullptr && ScreenToClient(glwindow.hWnd, &client)) PointerMovedByProgram(client.x, client.y);
  SetCursorPos(shell.clickPoint.x, shell.clickPoint.y);
}

// Client coordinates of a move message, signed: a captured pointer may be beyond the edges.
void OnMouseMove(LPARAM lParam) {
  PointerMovedTo(static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam)));
}

}  // namespace

void ShowHelp() {
  MessageBox(glwindow.hWnd, kHelpText, "Pix Zoomscape, the guide", MB_OK);
  zoomer.BreakTiming();  // no frame ran while the box was open
}

void ShowKeys() {
  MessageBox(glwindow.hWnd, kKeysText, "Pix Zoomscape, the keys", MB_OK);
  zoomer.BreakTiming();  // no frame ran while the box was open
}

int OnChar(HWND, WPARAM wParam, LPARAM) {
  switch (wParam) {
    case 27:
      Quit();
      return 0;
    case 'p':
      TogglePause();
      break;
    case 'a':
      Notify(AutopilotNotice(ToggleAutopilot()));
      break;
    case 's':
      // A single step relies on the OpenGL state the last frame left behind; only the
      // window may have changed since (a display command while paused).
      if (!glwindow.active) {
        LendWindowToZoomer();
        zoomer.Frame();
      }
      break;
    default:
      break;
  }
  return 1;
}

int OnCommand(HWND hWnd, WPARAM wParam, LPARAM) {
  if (!RunCommand(hWnd, LOWORD(wParam))) return 0;
  SyncMenu(shell.popupMenu, shell.settings);
  return 1;
}

LRESULT CALLBACK WndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: OnCreateMessage(hWnd, wParam, lParam); return 0;
    case WM_DESTROY:
      HoldOffScreenSaver(false);  // a window that is gone is not in front
      glwindow.OnDESTROY(hWnd, wParam, lParam);
      return 0;
    case WM_MOVE: glwindow.OnMOVE(hWnd, wParam, lParam); return 0;
    case WM_SIZE: glwindow.OnSIZE(hWnd, wParam, lParam); return 0;
    case WM_ACTIVATE:
      glwindow.OnACTIVATE(hWnd, wParam, lParam);
      // The screen saver would start through the window in front, which swallows it; so
      // it is held off while the window is the active one, paused or not, menu or not.
      // Deactivated, minimised or hidden, the window lets the desktop have it again.
      HoldOffScreenSaver(LOWORD(wParam) != WA_INACTIVE && HIWORD(wParam) == 0);
      return 0;
    case WM_ACTIVATEAPP: glwindow.OnACTIVATEAPP(hWnd, wParam, lParam); return 0;
    case WM_PAINT: ValidateRect(hWnd, nullptr); return 0;  // frames draw the window
    case WM_CLOSE: Quit(); return 0;
    case WM_KEYDOWN: OnKeyDown(wParam, lParam); return 0;
    case WM_CHAR: OnChar(hWnd, wParam, lParam); return 0;
    case WM_COMMAND:
      OnCommand(hWnd, wParam, lParam);
      PutPointerBack();
      return 0;
    case WM_SYSCOMMAND: {
      // Neither the screen saver nor the monitor power-down starts through this window.
      const WPARAM command = wParam & 0xFFF0;
      if (command == SC_SCREENSAVE || command == SC_MONITORPOWER) return 0;
      return DefWindowProc(hWnd, message, wParam, lParam);
    }
    case WM_MOUSEMOVE: OnMouseMove(lParam); return 0;
    case WM_MOUSELEAVE: PointerLeftWindow(); return 0;
    case WM_LBUTTONDOWN: OnLeftButton(lParam); return 0;
    case WM_RBUTTONDOWN: OnRightButton(hWnd, lParam); return 0;
    case WM_QUERYNEWPALETTE: return glwindow.OnQUERYNEWPALETTE(hWnd, wParam, lParam);
    case WM_PALETTECHANGED: glwindow.OnPALETTECHANGED(hWnd, wParam, lParam); return 0;
    default: return DefWindowProc(hWnd, message, wParam, lParam);
  }
}

void ToggleDesktopFullScreen() {
  if (glwindow.desktopFullScreen) {
    // The window as it was before F11, a size the user gave it by hand included.
    glwindow.Windowed(glwindow.windowedWidth, glwindow.windowedHeight);
  } else if (glwindow.fullScreen) {
    // Out of a fullscreen mode F11 goes back to the window, as the menu's windowed entry.
    ApplyDisplay(shell.settings.XRes, 0);
  } else if (glwindow.hWnd != nullptr) {
    // The window, its OpenGL context and the picture stay: only the size changes.
    glwindow.DesktopFullScreen();
  }
}

void ResetShellForTests() {
  zoomer.~Zoomer();
  new (&zoomer) Zoomer();
  glwindow.~GLwindow();
  new (&glwindow) GLwindow();
  ResetRunState();
}
