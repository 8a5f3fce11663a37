#pragma once
// The console: the terminal the program was started from (its standard input, output
// and error). With none, writes go nowhere, as to a console that could not be opened.

#include "platform/win32_types.h"

#define STD_INPUT_HANDLE (static_cast<DWORD>(-10))
#define STD_OUTPUT_HANDLE (static_cast<DWORD>(-11))
#define STD_ERROR_HANDLE (static_cast<DWORD>(-12))

// Attaches the process to its console (here the terminal it runs in); FALSE when it already has one attached.
BOOL AllocConsole();
// Detaches the process from its console; FALSE when none is attached.
BOOL FreeConsole();
// The console stream for STD_INPUT_HANDLE, STD_OUTPUT_HANDLE or STD_ERROR_HANDLE; INVALID_HANDLE_VALUE for any other number.
HANDLE GetStdHandle(DWORD which);
// Writes count characters to a console stream, storing how many were written (may be null); FALSE when the stream is unknown or the write fails.
BOOL WriteConsole(HANDLE console, const void* text, DWORD count, DWORD* written, LPVOID reserved);
