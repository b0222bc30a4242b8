// "ヘルプ(&H)": the manual that ships beside the program.
#pragma once

#include <windows.h>

namespace shell {

// Asks the system to open manual.html of the program's folder, or its
// readme.txt when the manual cannot be opened; shows nothing when neither
// can. Both are named by their full path: a bare name would be looked for
// in the current folder, which is wherever the program was started from.
void OpenHelp(HWND owner);

}  // namespace shell
