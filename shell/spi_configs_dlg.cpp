/*
 * Lets the user edit a working copy of the plug-in settings: OnInitDialog copies each catalogue
 * entry into m_rows, the check boxes, the extension field and the move buttons change those rows,
 * and OnOk turns them into PluginChoices for the context. A row's position in m_rows is also its
 * list item's index, so a move swaps two rows and redraws both. Type, state and exports are read
 * from the catalogue through the row's entry index. m_showing is up while the dialog changes its
 * own controls, so that the notifications this causes are not taken for the user's.
 */
#include "spi_configs_dlg.h"

#include "dpi.h"
#include "mbcs.h"
#include "message_box.h"
#include "susie_plugin.h"

namespace shell {
namespace {

// The list's columns, as shares of its width.
struct Column {
    const char* heading;
    int percent;
};
constexpr Column kColumns[] = {{"プラグイン", 34}, {"種類", 22}, {"状態", 20}, {"拡張子", 24}};

constexpr char kBadExtensions[] =
    "拡張子の書き方が正しくありません。\n"
    "「*.tlg;*.tlg6」のように、「*.」に続く拡張子を「;」で区切って書いてください。\n"
    "空欄にすると、どのファイルも内容で判定します。";

// A check box is the item's state image: 1 is the empty box and 2 the ticked one, shifted into the
// state's bits as 0x1000 and 0x2000.
UINT CheckState(bool checked) { return INDEXTOSTATEIMAGEMASK(checked ? 2 : 1); }

}  // namespace

std::string PluginKindText(const core::PluginEntry& entry) {
    const core::PluginFacts& facts = entry.Facts();
    std::string kind = facts.type == susie::kTypeImage     ? "画像"
                       : facts.type == susie::kTypeArchive ? "書庫"
                                                           : "—";
    if (facts.bits) kind += " " + std::to_string(facts.bits) + " ビット";
    return kind;
}

std::string PluginStateText(const core::PluginEntry& entry) {
    switch (entry.State()) {
    case core::PluginState::kWorking: return "正常";
    case core::PluginState::kNotAsked: return "未確認";
    case core::PluginState::kFailed: return "異常終了";
    case core::PluginState::kNotLoadable: return "読み込めません";
    }
    return {};
}

// The on argument matters only for a working plug-in. A failed one has its detail put in
// parentheses within the advice to tick it; one that cannot be loaded shows its detail alone.
std::string PluginStateDetailText(const core::PluginEntry& entry, bool on) {
    switch (entry.State()) {
    case core::PluginState::kWorking: return on ? "使用中" : "使いません";
    case core::PluginState::kNotAsked: return "使わない設定のため、まだ読み込んでいません";
    case core::PluginState::kFailed:
        return "この起動中は使いません (" + entry.StateDetail() + ")。チェックを入れると、もう一度使います";
    case core::PluginState::kNotLoadable: return entry.StateDetail();
    }
    return {};
}

tk::MessageMap<CSpiConfigsDlg> CSpiConfigsDlg::GetMessageMap() {
    using Row = tk::MessageRow<CSpiConfigsDlg>;
    static const Row rows[] = {
        Row::Message(WM_INITDIALOG, &CSpiConfigsDlg::OnInitDialog),
        Row::Notify(IDC_PLUGIN_LIST, LVN_ITEMCHANGED, &CSpiConfigsDlg::OnItemChanged),
        Row::Notify(IDC_PLUGIN_LIST, NM_DBLCLK, &CSpiConfigsDlg::OnDoubleClick),
        Row::Command(IDC_PLUGIN_UP, &CSpiConfigsDlg::OnUp),
        Row::Command(IDC_PLUGIN_DOWN, &CSpiConfigsDlg::OnDown),
        Row::Command(IDC_PLUGIN_VERSION, &CSpiConfigsDlg::OnVersion),
        Row::Command(IDC_PLUGIN_SETTINGS, &CSpiConfigsDlg::OnSettings),
        Row::Command(IDC_PLUGIN_EXTENSIONS, EN_CHANGE, &CSpiConfigsDlg::OnExtensionsChanged),
        Row::Command(IDOK, &CSpiConfigsDlg::OnOk),
        Row::Command(IDCANCEL, &CSpiConfigsDlg::OnCancel),
    };
    return rows;
}

LRESULT CSpiConfigsDlg::OnInitDialog(UINT, WPARAM, LPARAM, bool&) {
    CenterWindow(GetParent());
    m_list = GetDlgItem(IDC_PLUGIN_LIST);
    m_settings = GetDlgItem(IDC_PLUGIN_SETTINGS);
    m_version = GetDlgItem(IDC_PLUGIN_VERSION);
    m_list.SetExtendedListViewStyle(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    // The list's width comes from the template, in dialog units: its share
    // for each column follows the window's DPI by itself.
    RECT client = {};
    ::GetClientRect(m_list, &client);
    // The scroll bar's width is set aside even while there is none, so the columns still fit once
    // the list grows long enough to need one.
    const int width = client.right - client.left - tk::SystemMetricForDpi(SM_CXVSCROLL, tk::WindowDpi(m_hWnd));
    for (int c = 0; c < static_cast<int>(std::size(kColumns)); ++c) {
        m_list.InsertColumn(c, kColumns[c].heading, LVCFMT_LEFT, width * kColumns[c].percent / 100);
    }

    m_showing = true;
    const core::PluginCatalogue& catalogue = m_context->Catalogue();
    for (size_t i = 0; i < catalogue.Count(); ++i) {
        const core::PluginEntry& entry = catalogue.Entry(i);
        m_rows.push_back({i, entry.FileName(), entry.IsOn(), false, entry.Choice().extensions});
        LVITEMA item = {};
        item.mask = LVIF_TEXT;
        item.iItem = static_cast<int>(i);
        item.pszText = const_cast<char*>("");
        m_list.InsertItem(item);
        ShowRow(static_cast<int>(i));
    }
    m_showing = false;
    if (!m_rows.empty()) m_list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ShowSelected();
    return TRUE;
}

// row.entry is the entry's index from when the dialog opened and moves along with the row, so the
// catalogue must keep its order while the dialog is open.
const core::PluginEntry& CSpiConfigsDlg::EntryOf(const Row& row) const {
    return m_context->Catalogue().Entry(row.entry);
}

// What is shown can differ from row.on, which is what OnOk saves: a failed plug-in that was on
// appears unticked, yet stays on in the choices unless the user clicks its box.
bool CSpiConfigsDlg::IsChecked(const Row& row) const {
    if (!row.on) return false;
    // One that does not work is shown unticked, whatever the user chose for
    // it: it is not used. A tick asks it again.
    const core::PluginState state = EntryOf(row).State();
    return row.askAgain || state == core::PluginState::kWorking || state == core::PluginState::kNotAsked;
}

void CSpiConfigsDlg::ShowRow(int index) {
    const Row& row = m_rows[index];
    const core::PluginEntry& entry = EntryOf(row);
    // Put back as found rather than cleared, because OnInitDialog calls this in a loop with the
    // flag up. Without the flag, setting the check box below would come back through OnItemChanged
    // as a click.
    const bool showing = m_showing;
    m_showing = true;
    m_list.SetItemText(index, 0, row.fileName.c_str());
    m_list.SetItemText(index, 1, PluginKindText(entry).c_str());
    m_list.SetItemText(index, 2, row.askAgain ? "もう一度試す" : PluginStateText(entry).c_str());
    m_list.SetItemText(index, 3, row.extensions.c_str());
    m_list.SetItemState(index, CheckState(IsChecked(row)), LVIS_STATEIMAGEMASK);
    m_showing = showing;
}

int CSpiConfigsDlg::Selected() const { return m_list.GetFirstSelected(); }

void CSpiConfigsDlg::ShowSelected() {
    const int selected = Selected();
    const bool any = selected >= 0 && static_cast<size_t>(selected) < m_rows.size();
    const Row* row = any ? &m_rows[selected] : nullptr;
    const core::PluginEntry* entry = row ? &EntryOf(*row) : nullptr;
    const bool working = entry && entry->State() == core::PluginState::kWorking;

    m_showing = true;
    ::SetDlgItemTextA(m_hWnd, IDC_PLUGIN_STATE,
                    entry ? (row->askAgain ? "OK でもう一度読み込みます" : PluginStateDetailText(*entry, row->on)).c_str()
                          : "");
    const std::string exports = entry ? core::ExportNames(entry->Facts().exports) : "";
    ::SetDlgItemTextA(m_hWnd, IDC_PLUGIN_EXPORTS, exports.empty() ? "—" : exports.c_str());
    ::SetDlgItemTextA(m_hWnd, IDC_PLUGIN_EXTENSIONS, row ? row->extensions.c_str() : "");
    // Cleared outright, unlike in ShowRow: calling this while a caller still needs the flag up
    // would drop it early.
    m_showing = false;

    // The plug-in's own dialogs load it for them: only one that works.
    m_version.EnableWindow(working);
    m_settings.EnableWindow(working && entry->Facts().HasExport(susie::kExportConfigurationDlg));
    ::EnableWindow(GetDlgItem(IDC_PLUGIN_EXTENSIONS), any);
    ::EnableWindow(GetDlgItem(IDC_PLUGIN_UP), any && selected > 0);
    ::EnableWindow(GetDlgItem(IDC_PLUGIN_DOWN), any && static_cast<size_t>(selected) + 1 < m_rows.size());
}

LRESULT CSpiConfigsDlg::OnItemChanged(NMHDR* header) {
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
    if (m_showing || !(change->uChanged & LVIF_STATE) || change->iItem < 0 ||
        static_cast<size_t>(change->iItem) >= m_rows.size()) {
        return 0;
    }
    const UINT oldCheck = change->uOldState & LVIS_STATEIMAGEMASK;
    const UINT newCheck = change->uNewState & LVIS_STATEIMAGEMASK;
    // A state image of 0 means the item had no box yet, as when it is inserted, so only a change
    // between 0x1000 and 0x2000 counts as a tick or untick.
    if (oldCheck != newCheck && oldCheck != 0 && newCheck != 0) {
        Row& row = m_rows[change->iItem];
        const bool ticked = newCheck == CheckState(true);
        row.on = ticked;
        const core::PluginState state = EntryOf(row).State();
        // Only a plug-in that failed or did not load needs asking again, and unticking it takes
        // the request back.
        row.askAgain = ticked && (state == core::PluginState::kFailed || state == core::PluginState::kNotLoadable);
        ShowRow(change->iItem);
    }
    if ((change->uNewState ^ change->uOldState) & LVIS_SELECTED) ShowSelected();
    return 0;
}

LRESULT CSpiConfigsDlg::OnDoubleClick(NMHDR*) {
    RunPluginDialog(1, "設定項目はありません");
    return 0;
}

void CSpiConfigsDlg::Move(int by) {
    const int from = Selected();
    const int to = from + by;
    // from must be checked by itself: with nothing selected it is negative, and a move down from
    // -1 would give a valid to of 0.
    if (from < 0 || to < 0 || static_cast<size_t>(to) >= m_rows.size()) return;
    std::swap(m_rows[from], m_rows[to]);
    ShowRow(from);
    ShowRow(to);
    // The items stay where they are and swap only their contents, so the selection has to be moved
    // to follow the plug-in.
    m_list.SetItemState(to, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_EnsureVisible(m_list, to, FALSE);
    ShowSelected();
}

void CSpiConfigsDlg::OnUp(WORD, WORD, HWND) { Move(-1); }

void CSpiConfigsDlg::OnDown(WORD, WORD, HWND) { Move(1); }

void CSpiConfigsDlg::OnExtensionsChanged(WORD, WORD, HWND) {
    const int selected = Selected();
    if (m_showing || selected < 0 || static_cast<size_t>(selected) >= m_rows.size()) return;
    // Room for 299 bytes and the closing zero; longer input is cut there.
    char text[300] = {};
    ::GetDlgItemTextA(m_hWnd, IDC_PLUGIN_EXTENSIONS, text, sizeof text);
    m_rows[selected].extensions = text;
    m_list.SetItemText(selected, 3, text);
}

void CSpiConfigsDlg::OnVersion(WORD, WORD, HWND) { RunPluginDialog(0, "バージョン情報"); }

void CSpiConfigsDlg::OnSettings(WORD, WORD, HWND) { RunPluginDialog(1, "設定項目はありません"); }

void CSpiConfigsDlg::RunPluginDialog(int function, const char* captionWithoutOne) {
    const int selected = Selected();
    if (selected < 0 || static_cast<size_t>(selected) >= m_rows.size()) return;
    const core::PluginEntry& entry = EntryOf(m_rows[selected]);
    // The buttons are disabled for such a plug-in, but a double-click gets here all the same.
    if (entry.State() != core::PluginState::kWorking) return;
    // Without the export its information text, as it gave it when asked:
    // nothing to load.
    if (entry.Facts().HasExport(susie::kExportConfigurationDlg)) {
        core::PluginModule& plugin = entry.Module();
        // The module is left as it was found: one loaded just for this call is released after it,
        // one in use already stays loaded.
        const bool wasLoaded = plugin.IsLoaded();
        const int result = (wasLoaded || plugin.Load() != 0) ? plugin.ConfigurationDlg(m_hWnd, function) : -1;
        if (!wasLoaded) plugin.Release();
        // -1 comes from a failed load or from the plug-in's own answer; both fall through to the
        // information text.
        if (result != -1) return;
    }
    core::ShowMessageBox(m_hWnd, entry.Facts().about.c_str(), captionWithoutOne, MB_OK);
}

void CSpiConfigsDlg::OnOk(WORD, WORD, HWND) {
    // Starting from the present choices keeps what is stored for plug-ins that have no row.
    core::PluginChoices choices = m_context->Catalogue().Choices();
    std::vector<std::string> order, askAgain;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const Row& row = m_rows[i];
        std::string extensions;
        // The first bad list stops everything: its row is selected, which also brings its text
        // into the edit field, and the dialog stays open. choices is only a local copy so far, so
        // nothing has been saved.
        if (!core::NormalizeExtensionList(row.extensions, &extensions)) {
            m_list.SetItemState(static_cast<int>(i), LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            ListView_EnsureVisible(m_list, static_cast<int>(i), FALSE);
            core::ShowMessageBox(m_hWnd, kBadExtensions, "拡張子", MB_OK | MB_ICONEXCLAMATION);
            ::SetFocus(GetDlgItem(IDC_PLUGIN_EXTENSIONS));
            return;
        }
        order.push_back(row.fileName);
        choices.Set(row.fileName, {row.on, extensions});
        if (row.askAgain) askAgain.push_back(EntryOf(row).Path());
    }
    // Plug-ins that are not found now keep their places after those that
    // are, for when they come back.
    for (const std::string& name : choices.Order()) order.push_back(name);
    // A name pushed from a row can come a second time from the old order; the place the user gave
    // it stands first.
    choices.SetOrder(order);
    m_context->ChoosePlugins(choices, askAgain);
    EndDialog(IDOK);
}

void CSpiConfigsDlg::OnCancel(WORD, WORD, HWND) {
    m_context->Reload();
    EndDialog(IDCANCEL);
}

}  // namespace shell
