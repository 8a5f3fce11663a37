#pragma once
// What the program and the page's script tell each other. The script shows the notices,
// saves files and decodes links; the program only ever receives plain text from it and
// never hands anything it receives to be run.

#include <cstdint>
#include <string>

// The page's counters, read by the script (and by the tests): frames shown, the build.
void NoteFramePresented(uint32_t cycles);
void NoteBuild(uint32_t seed, int pictureWidth, int pictureHeight);
// Hands the script a bottom-up RGBA frame to save as a PNG.
void SaveFrameShot(const unsigned char* rgba, int width, int height);

// "#seed=N" in the address: true when the address names a seed; *seed set when N is a
// number from 0 to 4294967295, else *problem says what is wrong with it.
bool SeedInAddress(uint32_t* seed, std::string* problem);
// A flight the script was handed (a dropped file, a link), with where it came from; false
// when none is waiting. A link the script could not decode arrives as its problem line.
bool TakeOffered(std::string* text, std::string* from, std::string* problem);

// Parses a seed the way the address gives it: decimal digits only, within 32 bits.
bool ParseSeed(const std::string& text, uint32_t* seed);
