// Pictures of windows for people to look at: what the screen shows inside
// a window's rectangle, saved as a PNG file.
#pragma once

#include <windows.h>

#include <string>

namespace e2e {

// Brings the window to the front, lets it repaint, copies its rectangle
// from the screen and writes `pngPath` (a Windows path; the folder must
// exist). False when any step fails; the file is then not to be trusted.
bool SaveWindowPng(HWND window, const std::string& pngPath);

}  // namespace e2e
