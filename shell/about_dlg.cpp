/*
 * Fills the About box from the running program's own version resource as the dialog opens, and
 * ends it on OK or Cancel.
 */
#include "about_dlg.h"

#include <windows.h>

#include <string>

#include "registry_keys.h"
#include "version_info.h"

namespace shell {

tk::MessageMap<CAboutDlg> CAboutDlg::GetMessageMap() {
    using Row = tk::MessageRow<CAboutDlg>;
    static const Row rows[] = {
        Row::Message(WM_INITDIALOG, &CAboutDlg::OnInitDialog),
        Row::CommandRange(IDOK, IDCANCEL, &CAboutDlg::OnCloseCommand),
    };
    return rows;
}

LRESULT CAboutDlg::OnInitDialog(UINT, WPARAM, LPARAM, bool&) {
    CenterWindow(GetParent());
    char path[MAX_PATH + 1] = {};
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    // GetModuleFileNameA returns the size it was given when the path did not fit, so a length of
    // MAX_PATH means a cut-off path. The text control then keeps what the template gave it.
    if (length > 0 && length < MAX_PATH) {
        VersionInfo version(path);
        if (version.IsValid()) {
            std::string text = std::string(TW_PRODUCT_NAME) + "  ver. " + version.Value("ProductVersion") + "\n\n" +
                               version.Value("LegalCopyright");
            SetDlgItemText(IDC_ABOUT_TEXT, text.c_str());
        }
    }
    return TRUE;
}

void CAboutDlg::OnCloseCommand(WORD, WORD id, HWND) { EndDialog(id); }

}  // namespace shell
