/*
 * Runs the window that tells the user a plug-in call is taking long and turns its buttons into an
 * answer for the waiting caller. PluginWaitPrompt::Open picks an owner and creates the dialog;
 * ShowWaiting and AskAtLimit set its text and buttons and make it appear. The button handlers only
 * store m_answer, which Poll hands over after working through the dialog's messages, so the
 * buttons respond only while the caller keeps calling Poll on the thread that created the dialog.
 */
#include "plugin_wait_dlg.h"

#include <cstdio>
#include <utility>

#include "code_page_932.h"

namespace shell {

tk::MessageMap<CPluginWaitDlg> CPluginWaitDlg::GetMessageMap() {
    using Row = tk::MessageRow<CPluginWaitDlg>;
    static const Row rows[] = {
        Row::Message(WM_INITDIALOG, &CPluginWaitDlg::OnInitDialog),
        Row::Command(IDCANCEL, &CPluginWaitDlg::OnStop),
        Row::Command(IDC_WAIT_CONTINUE, &CPluginWaitDlg::OnContinue),
        Row::Command(IDC_WAIT_END, &CPluginWaitDlg::OnEnd),
    };
    return rows;
}

CPluginWaitDlg::CPluginWaitDlg(std::string plugin, std::string function, HWND owner)
    : m_plugin(std::move(plugin)), m_function(std::move(function)), m_owner(owner) {
    // WM_INITDIALOG arrives during this call and OnInitDialog reads m_owner, which the initializer
    // list has set by then. A failed creation leaves m_hWnd null, which Open checks.
    Create(m_owner);
}

CPluginWaitDlg::~CPluginWaitDlg() {
    // The owner first, so that it is the one activated when this goes.
    if (m_disabledOwner) ::EnableWindow(m_owner, TRUE);
    if (m_hWnd) ::DestroyWindow(m_hWnd);
}

LRESULT CPluginWaitDlg::OnInitDialog(UINT, WPARAM, LPARAM, bool&) {
    CenterWindow(m_owner);
    return TRUE;
}

void CPluginWaitDlg::Appear() {
    // Works once per dialog, so later text updates neither pull the focus back nor disable the
    // owner again.
    if (m_shown || !m_hWnd) return;
    m_shown = true;
    // An owner that is already disabled is left alone and m_disabledOwner stays false, so the
    // destructor does not enable a window that something else disabled.
    if (m_owner && GetWindowThreadProcessId(m_owner, nullptr) == GetCurrentThreadId() && ::IsWindowEnabled(m_owner)) {
        ::EnableWindow(m_owner, FALSE);
        m_disabledOwner = true;
    }
    ShowWindow(SW_SHOW);
    ::SetForegroundWindow(m_hWnd);
}

void CPluginWaitDlg::ShowButtons(bool asking) {
    m_asking = asking;
    GetDlgItem(IDCANCEL).ShowWindow(asking ? SW_HIDE : SW_SHOW);
    GetDlgItem(IDC_WAIT_CONTINUE).ShowWindow(asking ? SW_SHOW : SW_HIDE);
    GetDlgItem(IDC_WAIT_END).ShowWindow(asking ? SW_SHOW : SW_HIDE);
    const int focus = asking ? IDC_WAIT_CONTINUE : IDCANCEL;
    ::SendMessageA(m_hWnd, DM_SETDEFID, focus, 0);
    ::SetFocus(GetDlgItem(focus));
}

void CPluginWaitDlg::ShowWaiting(unsigned seconds) {
    if (!m_hWnd) return;
    char text[512];
    std::snprintf(text, sizeof text, m_stopping ? "%s の %s を中止しています。" : "%s の %s を待っています (%u 秒)。",
                  m_plugin.c_str(), m_function.c_str(), seconds);
    SetDlgItemText(IDC_WAIT_TEXT, text);
    // Skipped when the waiting buttons are already up, since ShowButtons also moves the focus and
    // would do so at each update.
    if (m_asking || !m_shown) ShowButtons(false);
    Appear();
}

void CPluginWaitDlg::AskAtLimit(unsigned seconds) {
    if (!m_hWnd) return;
    char text[512];
    std::snprintf(text, sizeof text,
                  "%s の %s が\n%u 秒たっても終わりません。\n"
                  "遅いだけなら、待てば終わります。終了すると、この呼び出しを打ち切ります。",
                  m_plugin.c_str(), m_function.c_str(), seconds);
    SetDlgItemText(IDC_WAIT_TEXT, text);
    ShowButtons(true);
    Appear();
}

core::SlowCallAnswer CPluginWaitDlg::Poll() {
    MSG msg;
    // The window filter takes messages for the dialog and its controls only; those for the
    // thread's other windows stay queued.
    while (m_hWnd && PeekMessageA(&msg, m_hWnd, 0, 0, PM_REMOVE)) {
        if (!IsDialogMessageA(m_hWnd, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    // Reading clears the answer, so one press is reported once.
    return std::exchange(m_answer, core::SlowCallAnswer::kNone);
}

void CPluginWaitDlg::OnStop(WORD, WORD, HWND) {
    // Esc and the close box during the question only go on waiting.
    if (m_asking) {
        OnContinue(0, 0, nullptr);
        return;
    }
    if (m_stopping) return;
    m_stopping = true;
    GetDlgItem(IDCANCEL).EnableWindow(FALSE);
    m_answer = core::SlowCallAnswer::kStop;
}

void CPluginWaitDlg::OnContinue(WORD, WORD, HWND) {
    if (!m_asking) return;
    ShowButtons(false);
    m_answer = core::SlowCallAnswer::kWait;
}

void CPluginWaitDlg::OnEnd(WORD, WORD, HWND) {
    if (m_asking) m_answer = core::SlowCallAnswer::kEnd;
}

PluginWaitPrompt::PluginWaitPrompt() : userThread_(GetCurrentThreadId()) { core::SetSlowCallPrompt(this); }

PluginWaitPrompt::~PluginWaitPrompt() { core::SetSlowCallPrompt(nullptr); }

bool PluginWaitPrompt::WatchesThisThread() const { return GetCurrentThreadId() == userThread_; }

std::unique_ptr<core::SlowCallWindow> PluginWaitPrompt::Open(const std::string& pluginPath, const char* function) {
    // The thread's own active window (a dialog of ours, say), or what the
    // main window shows on top.
    HWND owner = WatchesThisThread() ? ::GetActiveWindow() : nullptr;
    // GetLastActivePopup gives the main window itself when it has no popup open.
    if (!owner && mainWindow_ && ::IsWindow(mainWindow_)) owner = ::GetLastActivePopup(mainWindow_);
    auto window = std::make_unique<CPluginWaitDlg>(pluginPath.substr(base::FileNamePartOffset(pluginPath)),
                                                   function ? function : "", owner);
    if (!window->m_hWnd) return nullptr;
    return window;
}

}  // namespace shell
