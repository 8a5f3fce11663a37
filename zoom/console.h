#pragma once
// The engine's lines for the program's debug console.

void ConsolePrint(const char* text);
