#pragma once

#include <windows.h>

#include <string>

// The open-file dialog for one existing file, without the read-only box,
// started on the filterIndex-th pair (from 1) of filter; the chosen path,
// or empty when cancelled. The dialog may move the current directory to the
// chosen file's folder, which is where the next plug-in search looks.
std::string OpenFileDialog(HWND owner, const char* filter, int filterIndex);
