// The system's open-file dialog and folder browser.
#pragma once

#include <windows.h>
#include <commdlg.h>

#include <string>

namespace tk {

// An open-file dialog (GetOpenFileName). The filter is a block of
// NUL-terminated pairs (description, pattern) ending in one more NUL; the
// filter index counts pairs from 1. m_ofn may be adjusted before DoModal.
class CFileDialog {
public:
    // flags: OFN_ flags such as OFN_FILEMUSTEXIST | OFN_HIDEREADONLY; the
    // explorer style and OFN_NOCHANGEDIR are always added.
    CFileDialog(DWORD flags, const char* filter, DWORD filterIndex = 1);
    CFileDialog(const CFileDialog&) = delete;
    CFileDialog& operator=(const CFileDialog&) = delete;

    // IDOK with the chosen path in m_szFileName, or IDCANCEL (also when the
    // dialog failed). The current directory stays as it was.
    INT_PTR DoModal(HWND owner = ::GetActiveWindow());

    OPENFILENAMEA m_ofn;
    char m_szFileName[MAX_PATH];  // at most 259 characters and the NUL
};

// The shell's folder browser (SHBrowseForFolder) starting at its default
// root. flags: BIF_ flags such as BIF_RETURNONLYFSDIRS, with
// BIF_NEWDIALOGSTYLE needing OLE initialised on the thread. Returns the
// chosen folder's file-system path, or empty when the user cancelled or the
// folder has no such path.
std::string BrowseForFolder(HWND owner, const char* title, UINT flags);

}  // namespace tk
