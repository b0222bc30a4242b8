// Dialogs 204 and 205: filled once, closed by OK or Esc.
#include "info_dialogs.h"

#include <cstring>
#include <string>

#include "info_texts.h"
#include "message_box.h"

// The rows are static, so one table serves every instance and outlives the call that returns it.
// The range from IDOK to IDCANCEL sends both closing commands to OnClose.
tk::MessageMap<CFileInfoDlg> CFileInfoDlg::GetMessageMap() {
    using Row = tk::MessageRow<CFileInfoDlg>;
    static const Row rows[] = {
        Row::Message(WM_INITDIALOG, &CFileInfoDlg::OnInitDialog),
        Row::CommandRange(IDOK, IDCANCEL, &CFileInfoDlg::OnClose),
    };
    return rows;
}

// The record is read only here, once. The formatted texts may end with this function because the
// controls keep their own copies. Returning TRUE leaves the initial focus to the dialog manager.
LRESULT CFileInfoDlg::OnInitDialog(UINT, WPARAM, LPARAM, bool&) {
    CenterWindow(GetParent());
    const testbench::FileInfoTexts texts = testbench::FormatFileInfo(*m_record);
    SetDlgItemText(IDC_FILEINFO_NAME, texts.fileName.c_str());
    SetDlgItemText(IDC_FILEINFO_PATH, texts.path.c_str());
    SetDlgItemText(IDC_FILEINFO_SIZE, texts.size.c_str());
    SetDlgItemText(IDC_FILEINFO_COMPSIZE, texts.compressedSize.c_str());
    SetDlgItemText(IDC_FILEINFO_TIME, texts.time.c_str());
    SetDlgItemText(IDC_FILEINFO_CRC, texts.crc.c_str());
    SetDlgItemText(IDC_FILEINFO_POSITION, texts.position.c_str());
    SetDlgItemText(IDC_FILEINFO_METHOD, texts.method.c_str());
    SetDlgItemText(IDC_FILEINFO_ASKED, m_asked);
    SetDlgItemText(IDC_FILEINFO_PLUGIN, m_plugin);
    return TRUE;
}

// The command's id, IDOK or IDCANCEL, ends the dialog as its result.
void CFileInfoDlg::OnClose(WORD, WORD id, HWND) { EndDialog(id); }

tk::MessageMap<CPictInfoDlg> CPictInfoDlg::GetMessageMap() {
    using Row = tk::MessageRow<CPictInfoDlg>;
    static const Row rows[] = {
        Row::Message(WM_INITDIALOG, &CPictInfoDlg::OnInitDialog),
        Row::Command(IDC_PICTINFO_TEXT, &CPictInfoDlg::OnShowText),
        Row::CommandRange(IDOK, IDCANCEL, &CPictInfoDlg::OnClose),
    };
    return rows;
}

// Fills the fields as the other dialog does, and enables the text button only when the record came
// with a text handle.
LRESULT CPictInfoDlg::OnInitDialog(UINT, WPARAM, LPARAM, bool&) {
    CenterWindow(GetParent());
    const testbench::PictureInfoTexts texts = testbench::FormatPictureInfo(*m_record);
    SetDlgItemText(IDC_PICTINFO_NAME, m_name);
    SetDlgItemText(IDC_PICTINFO_PLUGIN, m_plugin);
    SetDlgItemText(IDC_PICTINFO_ORIGIN, texts.origin.c_str());
    SetDlgItemText(IDC_PICTINFO_WIDTH, texts.width.c_str());
    SetDlgItemText(IDC_PICTINFO_HEIGHT, texts.height.c_str());
    SetDlgItemText(IDC_PICTINFO_DEPTH, texts.depth.c_str());
    SetDlgItemText(IDC_PICTINFO_XDENSITY, texts.xDensity.c_str());
    SetDlgItemText(IDC_PICTINFO_YDENSITY, texts.yDensity.c_str());
    ::EnableWindow(GetDlgItem(IDC_PICTINFO_TEXT).m_hWnd, m_record->hInfo != nullptr);
    return TRUE;
}

void CPictInfoDlg::OnShowText(WORD, WORD, HWND) {
    // Repeats the condition that enables the button, so LocalSize and LocalLock are not given a
    // null handle.
    if (!m_record->hInfo) return;
    // The text is the plug-in's: read only within its block, ended there
    // when it carries no NUL of its own.
    const size_t size = LocalSize(m_record->hInfo);
    // The handle may stand for a movable block, so it is locked to get a pointer; a failed lock
    // shows nothing.
    const char* text = static_cast<const char*>(LocalLock(m_record->hInfo));
    if (!text) return;
    // strnlen stops at the first NUL or at the block's size: 8 bytes without a NUL give 8
    // characters. The copy lets the block be unlocked before the message box waits for the user.
    const std::string shown(text, strnlen(text, size));
    LocalUnlock(m_record->hInfo);
    core::ShowMessageBox(m_hWnd, shown.c_str(), "内部テキスト", MB_OK);
}

void CPictInfoDlg::OnClose(WORD, WORD id, HWND) { EndDialog(id); }
