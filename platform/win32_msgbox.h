#pragma once
// Modal message boxes. The call returns when the box is closed; where no display can
// show a box, its title and text go to standard error and the call answers as if the
// first button had been pressed.

#include "platform/win32_types.h"

#define MB_OK 0x00000000u
#define MB_OKCANCEL 0x00000001u
#define MB_YESNO 0x00000004u
#define MB_ICONERROR 0x00000010u
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONWARNING 0x00000030u
#define MB_ICONINFORMATION 0x00000040u

#define IDOK 1
#define IDCANCEL 2
#define IDYES 6
#define IDNO 7

// Shows text under caption (owner may be null) until it is closed; the button pressed (IDOK for MB_OK), 0 only when text is null.
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
