// The main window's ways of choosing something to browse: the open-file
// dialog with the plug-ins' file types, the folder browser, the two recent
// lists of the "ファイル(&F)" menu, and the paths a start was given.
#include <shlobj.h>

#include <string>

#include "com_ptr.h"
#include "command_line.h"
#include "file_dialog.h"
#include "file_filter.h"
#include "main_dlg.h"
#include "message_box.h"
#include "registry_keys.h"
#include "result_message.h"
#include "shell_items.h"
#include "unique_handle.h"

namespace shell {

namespace {

// Whether the shell can parse path and, if so, whether it is a folder.
bool ParseKind(HWND owner, const char* path, bool& isFolder) {
    base::ComPtr<IShellFolder> desktop;
    if (FAILED(SHGetDesktopFolder(desktop.put()))) return false;
    browser::UniqueItemIdList item;
    SFGAOF attributes = browser::kFolderKindAttributes | SFGAO_FILESYSTEM;
    if (!browser::ParseWithDesktop(desktop.get(), owner, path, item, &attributes)) return false;
    isFolder = browser::IsListableFolder(attributes);
    return true;
}

}  // namespace

void CMainDlg::OnOpenFile(WORD, WORD, HWND) {
    base::UniqueLocal filter(BuildFilter(m_context.Catalogue(), kFilterImagePlugins | kFilterArchivePlugins |
                                                                   kFilterPatternPairs));
    const char* filterText = filter ? static_cast<const char*>(filter.get()) : "全てのファイル (*.*)\0*.*\0";
    tk::CFileDialog dialog(OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, filterText, filter ? 2 : 1);
    if (dialog.DoModal(m_hWnd) != IDOK) return;
    int result = m_listPage.OpenArchive(dialog.m_szFileName, 0, nullptr);
    if (result != 0) core::ShowResult(m_hWnd, result, "ファイルが開けません");
}

void CMainDlg::OnOpenFolder(WORD, WORD, HWND) {
    std::string path = tk::BrowseForFolder(GetActiveWindow(), "フォルダを選択してください", BIF_RETURNONLYFSDIRS);
    if (path.empty()) return;
    int result = m_listPage.OpenFolder(path.c_str());
    if (result != 0) core::ShowResult(m_hWnd, result, "フォルダが開けません");
}

void CMainDlg::OpenStartPath(const std::vector<std::wstring>& paths) {
    // As a drop of several files: the first one only.
    std::string path, shown;
    std::string text;
    if (!ToProgramPath(paths.front(), path, &shown)) {
        text = "ファイル名に、このシステムの文字コードで書けない文字があります。\n" + shown;
    } else if (!m_listPage.OpenPath(path.c_str())) {
        // A drop names a file that exists; a command line may not.
        text = "見つかりません。\n" + path;
    }
    if (!text.empty()) core::ShowMessageBox(m_hWnd, text.c_str(), "ファイルが開けません", MB_OK | MB_ICONINFORMATION);
}

void CMainDlg::OnRecentFile(WORD, WORD id, HWND) { OpenRecent(m_context.RecentFiles(), id, false); }

void CMainDlg::OnRecentFolder(WORD, WORD id, HWND) { OpenRecent(m_context.RecentFolders(), id, true); }

// An entry that no longer opens, or is of the other kind, is reported and
// leaves the list and the registry.
void CMainDlg::OpenRecent(core::RecentList& list, UINT command, bool folder) {
    std::string path;
    if (!list.GetFromList(command, path)) {
        MessageBeep(MB_ICONHAND);
        return;
    }
    int result = susie::kReadError;
    bool isFolder = false;
    if (ParseKind(m_hWnd, path.c_str(), isFolder) && isFolder == folder) {
        result = folder ? m_listPage.OpenFolder(path.c_str()) : m_listPage.OpenArchive(path.c_str(), 0, nullptr);
    }
    if (result != 0) {
        core::ShowResult(m_hWnd, result, path.c_str());
        list.RemoveFromList(command);
        list.WriteToRegistry(TW_REG_APP_KEY);
    }
}

}  // namespace shell
