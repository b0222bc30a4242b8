/*
 * Moves settings between the page's controls and the context's Settings object, and carries out
 * the page's buttons. DoDataExchange serves both directions: OnInitDialog loads the controls,
 * while OnKillActive and OnReload store them. The "送る" and file type buttons bypass the settings
 * and act on the user's shell directly; after an attempt they call ShowShellState, which reads the
 * actual state again instead of trusting the result of the attempt.
 */
#include "mbcs.h"
#include "prop_config.h"

#include <shlobj.h>

#include "file_dialog.h"
#include "file_filter.h"
#include "message_box.h"
#include "one_window.h"
#include "shell_items.h"
#include "shell_registration.h"
#include "spi_configs_dlg.h"

namespace shell {

namespace {

constexpr char kExplorerCaption[] = "エクスプローラーから開く";

// Puts the same caption on the messages of all four shell buttons.
void Tell(HWND owner, const std::string& text, UINT icon) {
    core::ShowMessageBox(owner, text.c_str(), kExplorerCaption, MB_OK | icon);
}

}  // namespace

tk::MessageMap<CPropConfig> CPropConfig::GetMessageMap() {
    using Row = tk::MessageRow<CPropConfig>;
    static const Row rows[] = {
        Row::Message(WM_INITDIALOG, &CPropConfig::OnInitDialog),
        Row::Command(IDC_BROWSE_OUT_PATH, &CPropConfig::OnBrowseOutPath),
        Row::Command(IDC_BROWSE_SEARCH_PATH, &CPropConfig::OnBrowseSearchPath),
        Row::Command(IDC_RELOAD_PLUGINS, &CPropConfig::OnReload),
        Row::Command(IDC_PLUGIN_SETTINGS, &CPropConfig::OnPluginSettings),
        Row::Command(IDC_CODEC_SETTINGS, &CPropConfig::OnCodecSettings),
        Row::Command(IDC_ONE_WINDOW, &CPropConfig::OnOneWindow),
        Row::Command(IDC_SEND_TO_ADD, &CPropConfig::OnSendToAdd),
        Row::Command(IDC_SEND_TO_REMOVE, &CPropConfig::OnSendToRemove),
        Row::Command(IDC_FILE_TYPES_ADD, &CPropConfig::OnFileTypesAdd),
        Row::Command(IDC_FILE_TYPES_REMOVE, &CPropConfig::OnFileTypesRemove),
    };
    return rows;
}

bool CPropConfig::DoDataExchange(bool save, UINT) {
    core::Settings& c = m_context->Settings();
    // The order of this chain decides what survives a bad entry. With a time limit of 0 only the
    // last link fails, so the fields before it are already stored and pluginTimeLimit keeps its
    // earlier value.
    const bool exchanged =
        DDX_Radio(IDC_OUT_PATH_DESKTOP, c.OutPathType, save) && DDX_Radio(IDC_OUT_IMAGE_BMP, c.OutImageType, save) &&
        DDX_Text(IDC_OUT_PATH, c.OutPath, save) && DDX_Text(IDC_SEARCH_PATH, c.SearchPath, save) &&
        DDX_UInt(IDC_PERFORMANCE_COUNT, c.performanceCount, save) &&
        DDX_Check(IDC_CREATE_ARCHIVE_FOLDER, c.createArchiveFolder, save) &&
        DDX_Check(IDC_EXTRACT_NESTED_ARCHIVES, c.extractNestedArchives, save) &&
        DDX_Check(IDC_EXTRACT_SUBFOLDERS, c.extractSubfolders, save) &&
        DDX_Check(IDC_EXTRACT_IMAGES_ONLY, c.extractImagesOnly, save) &&
        DDX_Check(IDC_SEARCH_SUSIE_FOLDER, c.searchSusieFolder, save) &&
        DDX_Check(IDC_SEARCH_USER_FOLDER, c.searchUserFolder, save) && DDX_Check(IDC_ONE_WINDOW, c.oneWindow, save) &&
        DDX_UIntInRange(IDC_PLUGIN_TIME_LIMIT, c.pluginTimeLimit, save, 1, core::Settings::kLongestPluginTimeLimit);
    // Runs after a failed exchange too. Fields the chain did not reach still hold their earlier
    // values, and those are what get applied here.
    if (save) {
        m_context->ApplyPluginTimeLimit();
        OfferWindow(GetParent(), c.oneWindow);
    }
    return exchanged;
}

LRESULT CPropConfig::OnInitDialog(UINT, WPARAM, LPARAM, bool&) {
    DoDataExchange(false);
    ShowShellState();
    return TRUE;
}

bool CPropConfig::OnKillActive() {
    DoDataExchange(true);
    return true;
}

void CPropConfig::OnBrowseOutPath(WORD, WORD, HWND) {
    UINT flags = BIF_RETURNONLYFSDIRS;
    // GetVersion keeps the major version in its lowest byte. The newer folder dialog, which can
    // also create a folder, needs shell version 5, so a major version of 4 gets the plain one.
    if (LOBYTE(LOWORD(GetVersion())) >= 5) flags |= BIF_NEWDIALOGSTYLE;
    std::string folder = tk::BrowseForFolder(m_hWnd, "展開先のフォルダを指定してください", flags);
    // Without a chosen folder the setting and the controls stay as they are.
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
    // Stored first, so that the reload works with the search path and options now on the page and
    // not with those last saved.
    DoDataExchange(true);
    // What the user asks for by this button: every plug-in asked again, as
    // if none had been seen before.
    m_context->Reload(core::AppContext::Ask::kAfresh);
}

// The page is itself a child window of the property sheet, so the active top-level window is taken
// as owner of the modal dialog.
void CPropConfig::OnPluginSettings(WORD, WORD, HWND) { CSpiConfigsDlg(m_context).DoModal(GetActiveWindow()); }

void CPropConfig::OnCodecSettings(WORD, WORD, HWND) {
    // Without a codec library the pointer is null and no dialog opens.
    if (CodecLibrary* codec = m_context->RequireCodec()) codec->ShowConfigDialog(m_hWnd);
}

void CPropConfig::OnOneWindow(WORD, WORD, HWND) {
    // At once, not when the page is left: a start made now finds the
    // window as the box shows.
    m_context->Settings().oneWindow = IsDlgButtonChecked(m_hWnd, IDC_ONE_WINDOW) == BST_CHECKED;
    // The same window, the page's parent, is passed here as in DoDataExchange, so both places act
    // on one offer.
    OfferWindow(GetParent(), m_context->Settings().oneWindow);
}

void CPropConfig::ShowShellState() {
    const std::wstring program = ProgramFile();
    // A shortcut of the right name that leads to another copy of the program counts as absent:
    // adding is then enabled, and removing is not.
    const bool sendTo = HasSendToShortcut(SendToFolder(), program);
    // Registering again adds the types of plug-ins added since.
    const bool fileTypes = AreFileTypesRegistered();
    ::EnableWindow(GetDlgItem(IDC_SEND_TO_ADD), !sendTo);
    ::EnableWindow(GetDlgItem(IDC_SEND_TO_REMOVE), sendTo);
    ::EnableWindow(GetDlgItem(IDC_FILE_TYPES_ADD), TRUE);
    ::EnableWindow(GetDlgItem(IDC_FILE_TYPES_REMOVE), fileTypes);
}

void CPropConfig::OnSendToAdd(WORD, WORD, HWND) {
    if (!AddSendToShortcut(SendToFolder(), ProgramFile())) {
        Tell(m_hWnd, "「送る」メニューに追加できませんでした。", MB_ICONWARNING);
    }
    // Done after a failure as well, so that the buttons follow what is really in the folder.
    ShowShellState();
}

void CPropConfig::OnSendToRemove(WORD, WORD, HWND) {
    if (!RemoveSendToShortcut(SendToFolder(), ProgramFile())) {
        Tell(m_hWnd, "「送る」メニューから削除できませんでした。", MB_ICONWARNING);
    }
    ShowShellState();
}

void CPropConfig::OnFileTypesAdd(WORD, WORD, HWND) {
    std::vector<std::string> patterns;
    // One pattern may name several extensions, such as "*.zip;*.lzh"; RegistrableExtensions splits
    // them.
    for (const FileType& type : CatalogueFileTypes(m_context->Catalogue(), kFilterImagePlugins | kFilterArchivePlugins))
        patterns.push_back(type.pattern);
    const std::vector<std::wstring> extensions = RegistrableExtensions(patterns);
    // Leaves before anything is written, so the buttons need no refresh.
    if (extensions.empty()) {
        Tell(m_hWnd, "プラグインが名前を挙げるファイルの種類がありません。何も登録していません。", MB_ICONINFORMATION);
        return;
    }
    std::string names;
    for (const std::wstring& extension : extensions) {
        names += (names.empty() ? "" : " ") + core::ToAnsi(extension.c_str());
    }
    // A failure can come after the class key was made. ShowShellState then finds that key and
    // enables the remove button, which the warning text points to.
    if (RegisterFileTypes(extensions, ProgramFile())) {
        Tell(m_hWnd, "次のファイルの種類の「プログラムから開く」に Tarnwick を加えました。\n" + names,
             MB_ICONINFORMATION);
    } else {
        Tell(m_hWnd, "ファイルの種類を登録できませんでした。「解除」で書いた分を取り除けます。", MB_ICONWARNING);
    }
    ShowShellState();
}

void CPropConfig::OnFileTypesRemove(WORD, WORD, HWND) {
    if (!UnregisterFileTypes()) Tell(m_hWnd, "ファイルの種類の登録を解除できませんでした。", MB_ICONWARNING);
    ShowShellState();
}

}  // namespace shell
