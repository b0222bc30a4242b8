// The system's message box in the shape of the program's box handler
// (core's SetMessageBoxHandler), which the program installs at start: the
// floors below the user interface only ever hand their boxes to a handler.
#pragma once

#include <windows.h>

namespace tk {

int SystemMessageBox(HWND owner, const char* text, const char* caption, UINT type);

}  // namespace tk
