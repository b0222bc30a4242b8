// The About box: the program's icon, name, version and legal text, read
// from its own version resource.
#pragma once

#include "dialog_impl.h"
#include "resource.h"

namespace shell {

class CAboutDlg : public tk::CDialogImpl<CAboutDlg> {
public:
    enum { IDD = IDD_ABOUTBOX };
    static tk::MessageMap<CAboutDlg> GetMessageMap();

private:
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, bool&);
    void OnCloseCommand(WORD, WORD id, HWND);
};

}  // namespace shell
