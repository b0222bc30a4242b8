/*
 * Turns a folder picked in the shell's browser into a path.
 */
#include "folder_browser.h"

#include <shlobj.h>

std::string BrowseForFolder(HWND owner, const char* title, UINT flags) {
    BROWSEINFOA info = {};
    info.hwndOwner = owner;
    info.lpszTitle = title;
    info.ulFlags = flags;
    LPITEMIDLIST chosen = SHBrowseForFolderA(&info);
    if (!chosen) return {};
    char path[MAX_PATH] = {};
    bool ok = SHGetPathFromIDListA(chosen, path) != FALSE;
    // The item list is the caller's to free, whether or not it converted.
    CoTaskMemFree(chosen);
    return ok ? path : std::string();
}
