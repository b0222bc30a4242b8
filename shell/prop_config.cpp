#include "prop_config.h"

#include <shlobj.h>

#include "file_dialog.h"
#include "spi_configs_dlg.h"

namespace shell {

tk::MessageMap<CPropConfig> CPropConfig::GetMessageMap() {
    using Row = tk::MessageRow<CPropConfig>;
    static const Row rows[] = {
        Row::Message(WM_INITDIALOG, &CPropConfig::OnInitDialog),
        Row::Command(IDC_BROWSE_OUT_PATH, &CPropConfig::OnBrowseOutPath),
        Row::Command(IDC_BROWSE_SEARCH_PATH, &CPropConfig::OnBrowseSearchPath),
        Row::Command(IDC_RELOAD_PLUGINS, &CPropConfig::OnReload),
        Row::Command(IDC_PLUGIN_SETTINGS, &CPropConfig::OnPluginSettings),
        Row::Command(IDC_CODEC_SETTINGS, &CPropConfig::OnCodecSettings),
    };
    return rows;
}

bool CPropConfig::DoDataExchange(bool save, UINT) {
    core::Settings& c = m_context->Settings();
    return DDX_Radio(IDC_OUT_PATH_DESKTOP, c.OutPathType, save) &&
           DDX_Radio(IDC_OUT_IMAGE_BMP, c.OutImageType, save) && DDX_Text(IDC_OUT_PATH, c.OutPath, save) &&
           DDX_Text(IDC_SEARCH_PATH, c.SearchPath, save) &&
           DDX_UInt(IDC_PERFORMANCE_COUNT, c.performanceCount, save) &&
           DDX_Check(IDC_CREATE_ARCHIVE_FOLDER, c.createArchiveFolder, save) &&
           DDX_Check(IDC_EXTRACT_NESTED_ARCHIVES, c.extractNestedArchives, save) &&
           DDX_Check(IDC_EXTRACT_SUBFOLDERS, c.extractSubfolders, save) &&
           DDX_Check(IDC_EXTRACT_IMAGES_ONLY, c.extractImagesOnly, save) &&
           DDX_Check(IDC_SEARCH_SUSIE_FOLDER, c.searchSusieFolder, save) &&
           DDX_Check(IDC_SEARCH_USER_FOLDER, c.searchUserFolder, save);
}

LRESULT CPropConfig::OnInitDialog(UINT, WPARAM, LPARAM, bool&) {
    DoDataExchange(false);
    return TRUE;
}

bool CPropConfig::OnKillActive() {
    DoDataExchange(true);
    return true;
}

void CPropConfig::OnBrowseOutPath(WORD, WORD, HWND) {
    UINT flags = BIF_RETURNONLYFSDIRS;
    if (LOBYTE(LOWORD(GetVersion())) >= 5) flags |= BIF_NEWDIALOGSTYLE;
    std::string folder = tk::BrowseForFolder(m_hWnd, "展開先のフォルダを指定してください", flags);
    if (folder.empty()) return;
    m_context->Settings().OutPath = folder;
    DoDataExchange(false);
}

void CPropConfig::OnBrowseSearchPath(WORD, WORD, HWND) {
    std::string folder = tk::BrowseForFolder(m_hWnd, "プラグインを検索する場所を指定してください", BIF_RETURNONLYFSDIRS);
    if (folder.empty()) return;
    m_context->Settings().SearchPath = folder;
    DoDataExchange(false);
}

void CPropConfig::OnReload(WORD, WORD, HWND) {
    DoDataExchange(true);
    m_context->Reload();
}

void CPropConfig::OnPluginSettings(WORD, WORD, HWND) { CSpiConfigsDlg(m_context).DoModal(GetActiveWindow()); }

void CPropConfig::OnCodecSettings(WORD, WORD, HWND) {
    if (CodecLibrary* codec = m_context->RequireCodec()) codec->ShowConfigDialog(m_hWnd);
}

}  // namespace shell
