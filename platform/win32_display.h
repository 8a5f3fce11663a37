#pragma once
// Display modes of the primary display and the device capabilities of a device context.
//
// The display is switched only for a fullscreen window: ChangeDisplaySettings with a
// mode chooses the closest mode the display offers and keeps it in force; a window made
// (or restyled) WS_POPUP while a changed mode is in force covers the display in that mode,
// and ENUM_CURRENT_SETTINGS describes it (the size may differ from the one asked for).
// A mode added to the display while the program runs is seen by the next change made
// while the program has no window. ChangeDisplaySettings with no mode gives the desktop
// its own mode back.

#include "platform/win32_types.h"

#define CCHDEVICENAME 32

struct DEVMODE {
  char dmDeviceName[CCHDEVICENAME];
  WORD dmSpecVersion;
  WORD dmSize;          // sizeof(DEVMODE)
  DWORD dmFields;       // DM_* bits: which of the fields below are meant
  DWORD dmBitsPerPel;
  DWORD dmPelsWidth;
  DWORD dmPelsHeight;
  DWORD dmDisplayFlags;
  DWORD dmDisplayFrequency;  // Hz; 0 or 1 for the display's default
};

// DEVMODE field bits.
#define DM_BITSPERPEL 0x00040000u
#define DM_PELSWIDTH 0x00080000u
#define DM_PELSHEIGHT 0x00100000u
#define DM_DISPLAYFLAGS 0x00200000u
#define DM_DISPLAYFREQUENCY 0x00400000u

// EnumDisplaySettings mode numbers besides 0, 1, 2, ...
#define ENUM_CURRENT_SETTINGS (static_cast<DWORD>(-1))
#define ENUM_REGISTRY_SETTINGS (static_cast<DWORD>(-2))

// ChangeDisplaySettings flags.
#define CDS_UPDATEREGISTRY 0x00000001u
#define CDS_TEST 0x00000002u
#define CDS_FULLSCREEN 0x00000004u

// ChangeDisplaySettings results.
#define DISP_CHANGE_SUCCESSFUL 0
#define DISP_CHANGE_RESTART 1
#define DISP_CHANGE_FAILED (-1)
#define DISP_CHANGE_BADMODE (-2)
#define DISP_CHANGE_NOTUPDATED (-3)
#define DISP_CHANGE_BADFLAGS (-4)
#define DISP_CHANGE_BADPARAM (-5)

// GetDeviceCaps indexes.
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define VREFRESH 116

// Describes mode number modeNum of the display (device name null: the primary one), or the mode in force (ENUM_CURRENT_SETTINGS) or the desktop's (ENUM_REGISTRY_SETTINGS); FALSE past the last mode or when there is no display.
BOOL EnumDisplaySettings(LPCSTR deviceName, DWORD modeNum, DEVMODE* mode);
// Switches the display to the closest mode offered for the fields set in mode (the refresh rate only with DM_DISPLAYFREQUENCY); mode null: back to the desktop's mode. DISP_CHANGE_SUCCESSFUL, or the reason it could not.
LONG ChangeDisplaySettings(DEVMODE* mode, DWORD flags);
// A capability of the display behind the device context (HORZRES, VERTRES, BITSPIXEL, VREFRESH of the mode in force); 0 for an unknown index or no display.
int GetDeviceCaps(HDC hdc, int index);
