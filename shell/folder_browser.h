#pragma once

#include <windows.h>

#include <string>

// The shell's folder browser, starting at its default root; the chosen
// folder's path, or empty when cancelled or not a file-system folder.
std::string BrowseForFolder(HWND owner, const char* title, UINT flags);
