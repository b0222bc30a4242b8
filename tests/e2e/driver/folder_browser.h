// The shell's folder browser (SHBrowseForFolder) as another program shows
// it, worked from outside: found by its tree of folders, a folder chosen by
// the browser's own message for it (BFFM_SETSELECTION), whose argument must
// lie in the other process's memory, then "OK".
#pragma once

#include <windows.h>

#include <string>

#include "remote_windows.h"

namespace e2e {

// The visible folder browser of the process, or null when none appeared in
// time.
HWND WaitForFolderBrowser(DWORD processId, HWND mainWindow, DWORD timeout = kDefaultTimeout);

// Selects the folder at `path`, as a click on it in the tree would; false
// when the browser did not select it.
bool SelectFolder(HWND browser, const std::string& path);
// SelectFolder, then "OK".
bool ChooseFolder(HWND browser, const std::string& path);

}  // namespace e2e
