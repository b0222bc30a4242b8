#include "file_dialog.h"

#include <objbase.h>
#include <shlobj.h>

namespace tk {

CFileDialog::CFileDialog(DWORD flags, const char* filter, DWORD filterIndex)
    : m_ofn(), m_szFileName() {
    m_ofn.lStructSize = sizeof m_ofn;
    m_ofn.lpstrFilter = filter;
    m_ofn.nFilterIndex = filterIndex;
    m_ofn.lpstrFile = m_szFileName;
    m_ofn.nMaxFile = sizeof m_szFileName;
    // The current directory belongs to the whole process; the dialog
    // would otherwise leave it in the last folder it showed.
    m_ofn.Flags = flags | OFN_EXPLORER | OFN_NOCHANGEDIR;
}

INT_PTR CFileDialog::DoModal(HWND owner) {
    m_ofn.hwndOwner = owner;
    return ::GetOpenFileNameA(&m_ofn) ? IDOK : IDCANCEL;
}

std::string BrowseForFolder(HWND owner, const char* title, UINT flags) {
    char displayName[MAX_PATH] = {};
    BROWSEINFOA info = {};
    info.hwndOwner = owner;
    info.pszDisplayName = displayName;
    info.lpszTitle = title;
    info.ulFlags = flags;
    PIDLIST_ABSOLUTE chosen = ::SHBrowseForFolderA(&info);
    if (!chosen) return {};
    char path[MAX_PATH] = {};
    BOOL hasPath = ::SHGetPathFromIDListA(chosen, path);
    ::CoTaskMemFree(chosen);
    return hasPath ? std::string(path) : std::string();
}

}  // namespace tk
