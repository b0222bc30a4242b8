#include "main_dlg.h"

#include "about_dlg.h"
#include "app_module.h"
#include "help_command.h"
#include "image_view_windows.h"
#include "list_drag.h"
#include "list_page_commands.h"
#include "message_box.h"
#include "registry_clear.h"
#include "resource.h"
#include "spi_commands.h"

namespace shell {

namespace {

// Posted, so that the command that found the codec library missing has
// returned before the window goes.
constexpr UINT kEndForWantOfCodec = WM_APP + 1;

}  // namespace

CMainDlg::CMainDlg()
    : m_configPage(&m_context),
      m_listPage(&m_context),
      m_accelerators(LoadAcceleratorsA(tk::AppModule().GetResourceInstance(), MAKEINTRESOURCEA(IDR_ACCEL))) {
    // No caption: the list page sets the title.
    AddPage(m_listPage);
    AddPage(m_configPage);
    m_listPage.AddCommands(operations::ListPageCommands());
    m_listPage.AddCommands(testbench::TestBenchCommands());
    m_listPage.SetDragCommand(operations::DragSelectedRows);
    m_context.SetCodecMissingHandler([this] { PostMessage(kEndForWantOfCodec); });
}

CMainDlg::~CMainDlg() { LeaveMessageLoop(); }

void CMainDlg::LeaveMessageLoop() {
    if (tk::CMessageLoop* loop = tk::AppModule().GetMessageLoop()) {
        loop->RemoveMessageFilter(this);
        loop->RemoveIdleHandler(this);
    }
}

void CMainDlg::OnFinalMessage(HWND) { LeaveMessageLoop(); }

tk::MessageMap<CMainDlg> CMainDlg::GetMessageMap() {
    using Row = tk::MessageRow<CMainDlg>;
    static const Row rows[] = {
        Row::Message(WM_SYSCOMMAND, &CMainDlg::OnSysCommand),
        Row::Message(kEndForWantOfCodec, &CMainDlg::OnEndForWantOfCodec),
        Row::Command(ID_FILE_OPEN, &CMainDlg::OnOpenFile),
        Row::Command(ID_FILE_OPEN_FOLDER, &CMainDlg::OnOpenFolder),
        Row::Command(ID_FILE_CLOSE, &CMainDlg::OnClose),
        Row::Command(ID_BATCH_CONVERT_ARCHIVE, &CMainDlg::OnBatchConvertArchive),
        Row::Command(ID_BATCH_CONVERT_FOLDER, &CMainDlg::OnBatchConvertFolder),
        Row::Command(ID_HELP, &CMainDlg::OnHelp),
        Row::Command(ID_APP_ABOUT, &CMainDlg::OnAbout),
        Row::Command(ID_APP_EXIT, &CMainDlg::OnExit),
        Row::Command(ID_HELP_CLEAR_REGISTRY, &CMainDlg::OnClearRegistry),
        Row::CommandRange(ID_FILE_MRU_FIRST, ID_FILE_MRU_LAST, &CMainDlg::OnRecentFile),
        Row::CommandRange(ID_FOLDER_MRU_FIRST, ID_FOLDER_MRU_LAST, &CMainDlg::OnRecentFolder),
        // The sheet's OK and Cancel buttons are gone; Enter and Esc would
        // still end the modeless sheet through them and leave a window
        // without pages.
        Row::CommandRange(IDOK, IDCANCEL, &CMainDlg::OnSheetButton),
    };
    return rows;
}

HWND CMainDlg::Create(HWND parent) {
    if (tk::CMessageLoop* loop = tk::AppModule().GetMessageLoop()) {
        loop->AddMessageFilter(this);
        loop->AddIdleHandler(this);
    }
    HWND window = CPropertySheetImpl<CMainDlg>::Create(parent);
    if (!window) LeaveMessageLoop();
    return window;
}

bool CMainDlg::PreTranslateMessage(MSG* msg) {
    // Accelerators work whichever window of the thread has the focus, an
    // image view included; the keystroke still goes on to the sheet's
    // keyboard navigation.
    if (m_hWnd && m_accelerators) TranslateAcceleratorA(m_hWnd, m_accelerators, msg);
    return IsDialogMessage(msg);
}

bool CMainDlg::OnIdle() { return false; }

void CMainDlg::Exit(int code) {
    if (m_configPage.IsWindow()) m_configPage.DoDataExchange(true);
    CloseAllImageViews();
    DestroyWindow();
    PostQuitMessage(code);
}

LRESULT CMainDlg::OnSysCommand(UINT, WPARAM wParam, LPARAM, bool& handled) {
    if ((wParam & 0xFFF0) != SC_CLOSE) {
        handled = false;
        return 0;
    }
    Exit(SC_CLOSE);
    return 0;
}

LRESULT CMainDlg::OnEndForWantOfCodec(UINT, WPARAM, LPARAM, bool&) {
    Exit(kCodecMissingExitCode);
    return 0;
}

void CMainDlg::OnClose(WORD, WORD, HWND) {
    if (m_context.CurrentPath()[0] == '\0') return;
    m_listPage.CloseListing();
}


void CMainDlg::OnHelp(WORD, WORD, HWND) { OpenHelp(m_hWnd); }

void CMainDlg::OnAbout(WORD, WORD, HWND) { CAboutDlg().DoModal(GetActiveWindow()); }

void CMainDlg::OnExit(WORD, WORD, HWND) { Exit(ID_APP_EXIT); }

void CMainDlg::OnClearRegistry(WORD, WORD, HWND) {
    bool cleared = ClearRegistry();
    m_context.SetRegistryCleared();
    if (cleared) {
        core::ShowMessageBox(m_hWnd, "アンインストールする場合は、このまま速やかに終了して下さい", "レジストリのクリア",
                             MB_OK | MB_ICONINFORMATION);
    } else {
        core::ShowMessageBox(m_hWnd, "レジストリのクリアに失敗しました", "エラー", MB_OK | MB_ICONWARNING);
    }
}

void CMainDlg::OnSheetButton(WORD, WORD, HWND) {}

}  // namespace shell
