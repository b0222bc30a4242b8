// The progress dialog (dialog 206), driven by the worker thread.
#include "progress_dlg.h"

#include <commctrl.h>

#include <cstdio>

namespace {

constexpr UINT kEndMessage = WM_APP + 2;
constexpr UINT_PTR kRefreshTimer = 1;
// The dialog shows the worker's state this often: a window's text and its
// painting cost server round trips under Wine, and at one refresh per item
// a run of small files spends more time showing them than writing them.
constexpr UINT kRefreshMs = 50;

}  // namespace

tk::MessageMap<CProgressDlg> CProgressDlg::GetMessageMap() {
    using Row = tk::MessageRow<CProgressDlg>;
    static const Row rows[] = {
        Row::Message(WM_INITDIALOG, &CProgressDlg::OnInitDialog),
        Row::Message(WM_TIMER, &CProgressDlg::OnRefresh),
        Row::Message(kEndMessage, &CProgressDlg::OnEndRequest),
        Row::Message(WM_DESTROY, &CProgressDlg::OnDestroy),
        Row::Command(IDCANCEL, &CProgressDlg::OnCancel),
    };
    return rows;
}

int CProgressDlg::Count() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_count;
}

int CProgressDlg::Range() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_range;
}

bool CProgressDlg::Step(const char* text, int n) {
    if (m_cancel.load()) return false;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (n == -1) {
            // As the bar's own step does: past the upper bound it starts
            // again from 0.
            m_position = m_position + 1 > m_range ? 0 : m_position + 1;
            int counted = m_count++;
            if (counted >= m_range) m_range *= 2;
        } else {
            m_range = n;
        }
        if (text) {
            m_item = text;
            m_itemChanged = true;
        }
    }
    m_changed.store(true);
    return true;
}

void CProgressDlg::RequestEnd() {
    m_endRequested.store(true);
    HWND shown = m_shown.load();
    if (shown) ::PostMessageA(shown, kEndMessage, 0, 0);
}

LRESULT CProgressDlg::OnInitDialog(UINT, WPARAM, LPARAM, bool&) {
    CenterWindow();
    m_bar = GetDlgItem(IDC_PROGRESS_BAR);
    m_itemLabel = GetDlgItem(IDC_PROGRESS_ITEM);
    m_countLabel = GetDlgItem(IDC_PROGRESS_COUNT);
    m_bar.SetStep(1);
    m_shown.store(m_hWnd);
    SetTimer(m_hWnd, kRefreshTimer, kRefreshMs, nullptr);
    ApplyState();
    // A worker that ended before the window existed has asked already.
    if (m_endRequested.load()) EndDialog(IDCANCEL);
    return TRUE;
}

LRESULT CProgressDlg::OnRefresh(UINT, WPARAM wParam, LPARAM, bool& handled) {
    if (wParam != kRefreshTimer) {
        handled = false;
        return 0;
    }
    if (m_changed.exchange(false)) ApplyState();
    return 0;
}

void CProgressDlg::ApplyState() {
    int count, range, position;
    std::string item;
    bool itemChanged;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        count = m_count;
        range = m_range;
        position = m_position;
        itemChanged = m_itemChanged;
        m_itemChanged = false;
        if (itemChanged) item = m_item;
    }
    m_bar.SetRange32(0, range);
    m_bar.SetPos(position);
    if (itemChanged) {
        char text[32];
        std::snprintf(text, sizeof text, "%d 個完了", count);
        m_countLabel.SetWindowText(text);
        m_itemLabel.SetWindowText(item.c_str());
    }
}

LRESULT CProgressDlg::OnEndRequest(UINT, WPARAM, LPARAM, bool&) {
    ApplyState();
    EndDialog(IDCANCEL);
    return 0;
}

LRESULT CProgressDlg::OnDestroy(UINT, WPARAM, LPARAM, bool& handled) {
    m_shown.store(nullptr);
    KillTimer(m_hWnd, kRefreshTimer);
    handled = false;
    return 0;
}

// "中止", Esc and the close box: the worker stops at its next item; only
// its end closes the dialog.
void CProgressDlg::OnCancel(WORD, WORD, HWND) { m_cancel.store(true); }
