/*
 * Asks the user for one existing file through the system's common dialog.
 */
#include "file_dialog.h"

#include <commdlg.h>

std::string OpenFileDialog(HWND owner, const char* filter, int filterIndex) {
    char path[MAX_PATH] = {};
    OPENFILENAMEA dialog = {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter;
    dialog.nFilterIndex = static_cast<DWORD>(filterIndex);
    dialog.lpstrFile = path;
    dialog.nMaxFile = MAX_PATH;
    dialog.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER;
    // Cancelling and a path too long for the buffer both fail here, and both give the empty
    // string.
    if (!GetOpenFileNameA(&dialog)) return {};
    return path;
}
