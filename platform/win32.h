#pragma once
// The Win32-shaped platform layer: everything the program calls on its platform.
// Which backend implements it (the real one over SDL, or the scripted fake for tests)
// is chosen when linking: zs_platform_sdl or zs_platform_fake.

#include "platform/win32_types.h"
#include "platform/win32_window.h"
#include "platform/win32_display.h"
#include "platform/win32_gl.h"
#include "platform/win32_palette.h"
#include "platform/win32_menu.h"
#include "platform/win32_cursor.h"
#include "platform/win32_msgbox.h"
#include "platform/win32_timer.h"
#include "platform/win32_console.h"
#include "platform/win32_sysinfo.h"
