// Plug-in result codes as the user sees them.
#pragma once

#include <windows.h>

namespace core {

// The fixed Japanese text of a result code; static.
const char* ResultText(int code);

// A message box owned by `owner` (the main window), and so modal: nothing
// behind it can be used while it reports. Text as body, the code's text as
// caption, information icon, OK. A box raised from an operation's worker
// thread has no owner (null): its progress dialog holds the window.
void ShowResult(HWND owner, int code, const char* text);

// The same box, whatever was reported before: for a result whose plug-in
// failure was weighed where the call ran (another thread's).
void ShowResultBox(HWND owner, int code, const char* text);

}  // namespace core
