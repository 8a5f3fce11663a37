#pragma once
// Screenshots: the frame on screen (F12, PrintScreen) or the whole picture the plane shows
// at its full size (Shift with either), each written as a PNG file named by the local time
// into the screenshot folder (app/file_paths.h). A file already there is never replaced.

#include <ctime>
#include <string>

#include "app/file_paths.h"

// "zoomscape-YYYYMMDD-HHMMSS.png" for the first file of that second, with "-N" before the
// ".png" for the Nth (N from 2 on).
std::string ShotName(const std::tm& local, int number);

// Claims the first free name of that second (local time) in the screenshot folder by making
// an empty file under it, so that nothing else takes the name while the shot is written;
// true with its path. False with *error ("cannot write PATH: reason").
bool ReserveShotFile(const FilePaths& paths, std::time_t when, std::string* path,
                     std::string* error);

enum class ShotKind {
  Frame,    // the frame on screen, at the window's size
  Picture,  // the picture the plane shows, at the picture's size
};

// Writes one and says on the console which file it wrote, or why none was written; nothing
// else of the run changes. Needs the window's OpenGL context for a frame. True when written,
// with the file's path in *pathOrReason, false with the reason there.
bool TakeScreenshot(ShotKind kind, std::string* pathOrReason = nullptr);
