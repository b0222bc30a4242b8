#include "spi_configs_dlg.h"

#include "mbcs.h"
#include "message_box.h"
#include "plugin_width.h"

namespace shell {
namespace {

// A plug-in's row: its file name, and its kind where it is not the
// program's own ("x.sph (64ビット)"), with what keeps it from running here.
std::string PluginRowText(const std::string& path, const char* notUsable) {
    std::string text = core::GetFileNamePart(path.c_str());
    const char* kind = core::PluginWidthLabel(core::PluginWidthOf(path));
    if (*kind || *notUsable) {
        text += " (";
        text += kind;
        if (*kind && *notUsable) text += ": ";
        text += notUsable;
        text += ")";
    }
    return text;
}

}  // namespace

tk::MessageMap<CSpiConfigsDlg> CSpiConfigsDlg::GetMessageMap() {
    using Row = tk::MessageRow<CSpiConfigsDlg>;
    static const Row rows[] = {
        Row::Message(WM_INITDIALOG, &CSpiConfigsDlg::OnInitDialog),
        Row::Command(IDC_PLUGIN_LIST, LBN_SELCHANGE, &CSpiConfigsDlg::OnSelectionChange),
        Row::Command(IDC_PLUGIN_LIST, LBN_DBLCLK, &CSpiConfigsDlg::OnSettings),
        Row::Command(IDC_PLUGIN_VERSION, &CSpiConfigsDlg::OnVersion),
        Row::Command(IDC_PLUGIN_SETTINGS, &CSpiConfigsDlg::OnSettings),
        Row::CommandRange(IDOK, IDCANCEL, &CSpiConfigsDlg::OnCloseCommand),
    };
    return rows;
}

LRESULT CSpiConfigsDlg::OnInitDialog(UINT, WPARAM, LPARAM, bool&) {
    CenterWindow(GetParent());
    m_list = GetDlgItem(IDC_PLUGIN_LIST);
    m_settings = GetDlgItem(IDC_PLUGIN_SETTINGS);

    core::PluginCatalogue& catalogue = m_context->Catalogue();
    catalogue.LoadAll();
    for (size_t i = 0; i < catalogue.Count(); ++i) {
        int index = static_cast<int>(i);
        const core::PluginModule& plugin = catalogue[i];
        if (m_list.InsertString(index, PluginRowText(plugin.Path(), "").c_str()) == index) {
            m_list.SetItemData(index, plugin.HasConfigurationDlg() ? 1 : 0);
        }
    }
    // Those this Windows cannot run, after the rest: no dialogs of theirs.
    for (const std::string& path : catalogue.NotUsableHere()) {
        m_list.AddString(PluginRowText(path, core::kNotUsableHere).c_str());
    }
    if (m_list.GetCount() > 0) m_list.SetCurSel(0);
    return TRUE;
}

void CSpiConfigsDlg::OnSelectionChange(WORD, WORD, HWND) {
    int selected = m_list.GetCurSel();
    if (selected >= 0) m_settings.EnableWindow(m_list.GetItemData(selected) == 1);
}

void CSpiConfigsDlg::OnVersion(WORD, WORD, HWND) { RunPluginDialog(0, "バージョン情報"); }

void CSpiConfigsDlg::OnSettings(WORD, WORD, HWND) { RunPluginDialog(1, "設定項目はありません"); }

void CSpiConfigsDlg::RunPluginDialog(int function, const char* captionWithoutOne) {
    int selected = m_list.GetCurSel();
    core::PluginCatalogue& catalogue = m_context->Catalogue();
    if (selected < 0 || static_cast<size_t>(selected) >= catalogue.Count()) return;
    const core::PluginModule& plugin = catalogue[selected];
    if (plugin.ConfigurationDlg(m_hWnd, function) != -1) return;
    std::string text = plugin.InfoText(1, 259);
    core::ShowMessageBox(m_hWnd, text.c_str(), captionWithoutOne, MB_OK);
}

void CSpiConfigsDlg::OnCloseCommand(WORD, WORD id, HWND) {
    m_context->Reload();
    EndDialog(id);
}

}  // namespace shell
