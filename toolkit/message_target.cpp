/*
 * Takes one message through a bound object. Enter and Leave bracket the handler and count nesting,
 * SafeProcess stops exceptions, and Leave unbinds the object at WM_NCDESTROY. DeliverDialogMessage
 * puts these steps in order for dialog procedures, with DialogResult turning the outcome into a
 * dialog answer.
 */
#include "message_target.h"

namespace tk {

CMessageTarget* CMessageTarget::FromUserData(HWND hwnd) {
    return reinterpret_cast<CMessageTarget*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
}

void CMessageTarget::Bind(HWND hwnd, bool keepInUserData) {
    m_hWnd = hwnd;
    m_finalPending = false;
    m_inUserData = keepInUserData;
    if (keepInUserData) ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

bool CMessageTarget::SafeProcess(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                 LRESULT& result) noexcept {
    try {
        return ProcessWindowMessage(hwnd, msg, wParam, lParam, result);
    } catch (...) {
        // A handler may have written a result before it threw; this drops it.
        result = 0;
        return false;
    }
}

void CMessageTarget::Leave(HWND hwnd, UINT msg) noexcept {
    if (msg == WM_NCDESTROY) {
        // The last message a window gets. Its handle is still valid here,
        // but nothing may reach the object through it from now on.
        if (m_inUserData) ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        m_inUserData = false;
        m_hWnd = nullptr;
        m_finalPending = true;
    }
    // When a handler at depth 1 destroys the window, WM_NCDESTROY runs at depth 2. Its Leave
    // brings the depth to 1 and only leaves the flag set; the outer Leave reaches 0 and makes the
    // final call.
    if (--m_depth == 0 && m_finalPending) {
        m_finalPending = false;
        if (m_creating) return;
        try {
            OnFinalMessage(hwnd);  // may delete this
        } catch (...) {
        }
    }
}

INT_PTR CMessageTarget::DeliverDialogMessage(CMessageTarget* self, HWND hwnd, UINT msg,
                                             WPARAM wParam, LPARAM lParam) {
    self->Enter();
    LRESULT result = 0;
    bool handled = self->SafeProcess(hwnd, msg, wParam, lParam, result);
    // Must precede Leave, which may delete self. Storing DWLP_MSGRESULT after the handler also
    // keeps messages nested inside it from overwriting the answer.
    INT_PTR answer = DialogResult(hwnd, msg, handled, result);
    self->Leave(hwnd, msg);
    return answer;
}

INT_PTR CMessageTarget::DialogResult(HWND hwnd, UINT msg, bool handled, LRESULT result) {
    switch (msg) {
    case WM_INITDIALOG:
        return handled ? result : TRUE;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
        return handled ? result : FALSE;
    default:
        if (!handled) return FALSE;
        ::SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, result);
        return TRUE;
    }
}

}  // namespace tk
