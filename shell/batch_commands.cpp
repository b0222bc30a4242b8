// The main window's "一括変換(&C)" menu: "アーカイブ(&F)" asks for one archive
// file, "フォルダ(&D)" for a folder, and each runs its batch conversion under
// the progress dialog with the settings as the settings page shows them.
#include <shlobj.h>

#include <string>

#include "batch_conversion.h"
#include "file_dialog.h"
#include "file_filter.h"
#include "main_dlg.h"
#include "progress_operations.h"
#include "unique_handle.h"

namespace shell {

namespace {

// Options changed on the settings page count also while it is shown; and
// the codec library is checked here, before the run, not in its middle.
// False when the run cannot be made.
bool PrepareBatch(CPropConfig& configPage, core::AppContext& context, bool folderTree) {
    if (configPage.IsWindow()) configPage.DoDataExchange(true);
    return !operations::NeedsCodec(context, folderTree) || context.RequireCodec();
}

}  // namespace

void CMainDlg::OnBatchConvertArchive(WORD, WORD, HWND) {
    base::UniqueLocal filter(BuildFilter(m_context.Catalogue(), kFilterImagePlugins | kFilterArchivePlugins |
                                                                   kFilterPatternPairs));
    const char* filterText = filter ? static_cast<const char*>(filter.get()) : "全てのファイル (*.*)\0*.*\0";
    tk::CFileDialog dialog(OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, filterText, filter ? 2 : 1);
    dialog.m_ofn.lpstrTitle = "指定ファイルを展開します";
    if (dialog.DoModal(m_hWnd) != IDOK) return;
    std::string path = dialog.m_szFileName;
    if (!PrepareBatch(m_configPage, m_context, false)) return;
    operations::BatchOperation(m_context, operations::ConvertArchiveFile, path, m_listPage).Start();
}

void CMainDlg::OnBatchConvertFolder(WORD, WORD, HWND) {
    std::string path = tk::BrowseForFolder(GetActiveWindow(), "指定フォルダ内の全アーカイブ、イメージを変換します",
                                           BIF_RETURNONLYFSDIRS);
    if (path.empty()) return;
    if (!PrepareBatch(m_configPage, m_context, true)) return;
    operations::BatchOperation(m_context, operations::ConvertFolderTree, path, m_listPage).Start();
}

}  // namespace shell
