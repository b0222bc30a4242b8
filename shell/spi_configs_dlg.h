// The plug-in settings dialog: every plug-in of the catalogue, with its
// own about box and settings.
#pragma once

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
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, bool&);
    void OnSelectionChange(WORD, WORD, HWND);
    void OnVersion(WORD, WORD, HWND);
    void OnSettings(WORD, WORD, HWND);
    void OnCloseCommand(WORD, WORD id, HWND);
    // ConfigurationDlg function 0 (about box) or 1 (settings) of the
    // selected plug-in; without one, its information text.
    void RunPluginDialog(int function, const char* captionWithoutOne);

    core::AppContext* m_context;
    tk::CListBox m_list;
    tk::CButton m_settings;
};

}  // namespace shell
