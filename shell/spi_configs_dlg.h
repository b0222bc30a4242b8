// The plug-in settings dialog: every plug-in of the catalogue in the order
// they are asked, each with a check box (used or not), its kind, its state
// and its extension list, "上へ"/"下へ" to change the order, and each
// plug-in's own about box and settings. What the user changes is kept when
// the dialog ends with OK (PluginChoices, by file name); a plug-in that
// failed in this run or could not be loaded is asked again once its box is
// ticked.
#pragma once

#include <string>
#include <vector>

#include "app_context.h"
#include "controls.h"
#include "dialog_impl.h"
#include "resource.h"

namespace shell {

class CSpiConfigsDlg : public tk::CDialogImpl<CSpiConfigsDlg> {
public:
    enum { IDD = IDD_SPI_CONFIGS };

    explicit CSpiConfigsDlg(core::AppContext* context) : m_context(context) {}

    static tk::MessageMap<CSpiConfigsDlg> GetMessageMap();

private:
    // One row of the list, as the user has it so far.
    struct Row {
        size_t entry;  // its catalogue entry
        std::string fileName;
        bool on;
        // Ticked after it failed or could not be loaded: asked again.
        bool askAgain = false;
        // As typed; checked when the dialog ends.
        std::string extensions;
    };

    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, bool&);
    LRESULT OnItemChanged(NMHDR* header);
    LRESULT OnDoubleClick(NMHDR* header);
    void OnUp(WORD, WORD, HWND);
    void OnDown(WORD, WORD, HWND);
    void OnVersion(WORD, WORD, HWND);
    void OnSettings(WORD, WORD, HWND);
    void OnExtensionsChanged(WORD, WORD, HWND);
    void OnOk(WORD, WORD, HWND);
    void OnCancel(WORD, WORD, HWND);

    const core::PluginEntry& EntryOf(const Row& row) const;
    bool IsChecked(const Row& row) const;
    // Writes the row's cells and its check box.
    void ShowRow(int index);
    // The fields below the list, for the selected row.
    void ShowSelected();
    int Selected() const;
    void Move(int by);
    // ConfigurationDlg function 0 (about box) or 1 (settings) of the
    // selected plug-in; without one, its information text.
    void RunPluginDialog(int function, const char* captionWithoutOne);

    core::AppContext* m_context;
    tk::CListViewCtrl m_list;
    tk::CButton m_settings;
    tk::CButton m_version;
    std::vector<Row> m_rows;
    // The dialog itself is changing the list or the fields: their
    // notifications are no user's.
    bool m_showing = false;
};

// The texts of a plug-in's row: its kind ("画像 32 ビット"), its state in a
// word or two, and in full for the field below the list.
std::string PluginKindText(const core::PluginEntry& entry);
std::string PluginStateText(const core::PluginEntry& entry);
std::string PluginStateDetailText(const core::PluginEntry& entry, bool on);

}  // namespace shell
