// Every message box of the program goes through here, to the handler that
// the user interface installs (the system's box, in the program), so that
// nothing below it shows a window of its own and tests can capture what
// would be shown instead of waiting for a person to press OK.
#pragma once

#include <windows.h>

namespace core {

using MessageBoxHandler = int (*)(HWND owner, const char* text, const char* caption, UINT type);

// Hands the box to the installed handler; returns the button pressed, as
// MessageBoxA does, or 0 when no handler is installed (nothing is shown).
int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT type);

// Installs a handler (null: none); returns the previous one.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

}  // namespace core
