// Every message box of the program goes through here, so that tests can
// capture what would be shown instead of waiting for a person to press OK.
#pragma once

#include <windows.h>

namespace core {

using MessageBoxHandler = int (*)(HWND owner, const char* text, const char* caption, UINT type);

// Shows a message box (or hands it to the installed handler); returns the
// button pressed, as MessageBoxA does.
int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT type);

// Installs a handler in place of MessageBoxA (null restores it); returns the
// previous one.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

}  // namespace core
