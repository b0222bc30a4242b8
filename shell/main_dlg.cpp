#include "main_dlg.h"

#include "about_dlg.h"
#include "app_module.h"
#include "help_command.h"
#include "image_view_windows.h"
#include "list_drag.h"
#include "list_page_commands.h"
#include "message_box.h"
#include "one_window.h"
#include "plugin_calls.h"
#include "registry_clear.h"
#include "resource.h"
#include "spi_commands.h"

namespace shell {

namespace {

// Posted, so that the command that found the codec library missing has
// returned before the window goes.
constexpr UINT kEndForWantOfCodec = WM_APP + 1;
// Posted, so that a start's paths open outside the message that brought
// them: a hand-over's sender waits for WM_COPYDATA to return.
constexpr UINT kOpenWaiting = WM_APP + 2;
// A plug-in that pumps messages inside its call lets them in while the call
// runs; they are tried again this much later.
constexpr UINT_PTR kOpenWaitingTimer = 1;
constexpr UINT kOpenWaitingRetryMs = 250;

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

// Reached from the final message, a failed Create and the destructor, so it can run more than once
// for one object. The loop was given this object's address and must not keep it past the object's
// life.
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
        Row::Message(WM_COPYDATA, &CMainDlg::OnCopyData),
        Row::Message(kOpenWaiting, &CMainDlg::OnOpenWaiting),
        Row::Message(WM_ENABLE, &CMainDlg::OnEnable),
        Row::Message(WM_TIMER, &CMainDlg::OnTimer),
        Row::Message(WM_DESTROY, &CMainDlg::OnDestroy),
        Row::Message(WM_DPICHANGED, &CMainDlg::OnDpiChanged),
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
    if (!window) {
        LeaveMessageLoop();
        return nullptr;
    }
    shell::OfferWindow(window, m_context.Settings().oneWindow);
    return window;
}

void CMainDlg::OpenWhenReady(std::vector<std::wstring> paths) {
    if (paths.empty()) return;
    m_waitingPaths.push_back(std::move(paths));
    PostMessage(kOpenWaiting);
}

LRESULT CMainDlg::OnCopyData(UINT, WPARAM wParam, LPARAM lParam, bool& handled) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    std::vector<std::wstring> paths;
    // Only a start of this program, with the setting on, while it still
    // is: the window may have turned it off since the start found it.
    if (!m_context.Settings().oneWindow || !data || !shell::IsSentByThisProgram(reinterpret_cast<HWND>(wParam)) ||
        !shell::DecodeOpenRequest(*data, paths)) {
        handled = false;
        return FALSE;
    }
    if (IsIconic()) ShowWindow(SW_RESTORE);
    SetForegroundWindow(m_hWnd);
    OpenWhenReady(std::move(paths));
    return TRUE;
}

LRESULT CMainDlg::OnOpenWaiting(UINT, WPARAM, LPARAM, bool&) {
    if (core::PluginCallInProgress()) {
        SetTimer(m_hWnd, kOpenWaitingTimer, kOpenWaitingRetryMs, nullptr);
        return 0;
    }
    // A modal dialog (a progress dialog, a message box) disables the window
    // while its operation uses the list page; the paths wait for WM_ENABLE.
    while (!m_waitingPaths.empty() && ::IsWindowEnabled(m_hWnd)) {
        std::vector<std::wstring> paths = std::move(m_waitingPaths.front());
        m_waitingPaths.pop_front();
        OpenStartPath(paths);
    }
    return 0;
}

LRESULT CMainDlg::OnEnable(UINT, WPARAM wParam, LPARAM, bool& handled) {
    if (wParam && !m_waitingPaths.empty()) PostMessage(kOpenWaiting);
    handled = false;
    return 0;
}

LRESULT CMainDlg::OnTimer(UINT, WPARAM wParam, LPARAM, bool& handled) {
    if (wParam != kOpenWaitingTimer) {
        handled = false;
        return 0;
    }
    KillTimer(m_hWnd, kOpenWaitingTimer);
    PostMessage(kOpenWaiting);
    return 0;
}

LRESULT CMainDlg::OnDpiChanged(UINT, WPARAM wParam, LPARAM, bool& handled) {
    // The dialog manager scales the sheet and its pages from their
    // templates; what the list page sized in pixels is its own to follow.
    m_listPage.FollowDpi(LOWORD(wParam));
    handled = false;
    return 0;
}

LRESULT CMainDlg::OnDestroy(UINT, WPARAM, LPARAM, bool& handled) {
    shell::OfferWindow(m_hWnd, false);
    handled = false;
    return 0;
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
    // The latest options may exist only in the page's controls, which go with the window, so they
    // are read before DestroyWindow.
    if (m_configPage.IsWindow()) m_configPage.DoDataExchange(true);
    CloseAllImageViews();
    DestroyWindow();
    PostQuitMessage(code);
}

LRESULT CMainDlg::OnSysCommand(UINT, WPARAM wParam, LPARAM, bool& handled) {
    // The system uses the low four bits of wParam itself, so they are masked off: 0xF063 becomes
    // 0xF060, which is SC_CLOSE. Other commands stay unhandled, which leaves moving and sizing to
    // the default processing.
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
    // An empty current path means nothing is open to close.
    if (m_context.CurrentPath()[0] == '\0') return;
    m_listPage.CloseListing();
}


void CMainDlg::OnHelp(WORD, WORD, HWND) { OpenHelp(m_hWnd); }

void CMainDlg::OnAbout(WORD, WORD, HWND) { CAboutDlg().DoModal(GetActiveWindow()); }

void CMainDlg::OnExit(WORD, WORD, HWND) { Exit(ID_APP_EXIT); }

void CMainDlg::OnClearRegistry(WORD, WORD, HWND) {
    bool cleared = ClearRegistry();
    m_context.SetRegistryCleared();
    // Not the registry, but of the program's settings all the same.
    m_context.ClearPluginCache();
    if (cleared) {
        core::ShowMessageBox(m_hWnd, "アンインストールする場合は、このまま速やかに終了して下さい", "レジストリのクリア",
                             MB_OK | MB_ICONINFORMATION);
    } else {
        core::ShowMessageBox(m_hWnd, "レジストリのクリアに失敗しました", "エラー", MB_OK | MB_ICONWARNING);
    }
}

void CMainDlg::OnSheetButton(WORD, WORD, HWND) {}

}  // namespace shell
