/*
 * Creates modal and modeless dialogs from resource templates and ties each window to its C++
 * object. Both ways of creating store initParam and pass the object as the creation parameter. The
 * shared dialog procedure binds the object at WM_INITDIALOG and delivers that message and later
 * ones to it.
 */
#include "dialog_impl.h"

namespace tk {

INT_PTR CDialogImplBase::DoModalOf(UINT templateId, HWND owner, LPARAM initParam) {
    if (m_hWnd) return -1;
    m_initParam = initParam;
    // The dialog's lParam carries `this`; DialogProcEntry hands the caller's
    // initParam to WM_INITDIALOG in its place.
    return ::DialogBoxParamA(AppModule().GetResourceInstance(), MAKEINTRESOURCEA(templateId),
                             owner, &CDialogImplBase::DialogProcEntry,
                             reinterpret_cast<LPARAM>(this));
}

HWND CDialogImplBase::CreateOf(UINT templateId, HWND owner, LPARAM initParam) {
    if (m_hWnd) return nullptr;
    // Stored before the call because WM_INITDIALOG, which reads it, arrives before
    // CreateDialogParamA returns.
    m_initParam = initParam;
    // Set only around the creation call, so WM_INITDIALOG is handled while it is true.
    m_creating = true;
    HWND hwnd = ::CreateDialogParamA(AppModule().GetResourceInstance(),
                                     MAKEINTRESOURCEA(templateId), owner,
                                     &CDialogImplBase::DialogProcEntry,
                                     reinterpret_cast<LPARAM>(this));
    m_creating = false;
    return hwnd;
}

INT_PTR CALLBACK CDialogImplBase::DialogProcEntry(HWND hwnd, UINT msg, WPARAM wParam,
                                                  LPARAM lParam) {
    auto* self = static_cast<CDialogImplBase*>(FromUserData(hwnd));
    if (!self && msg == WM_INITDIALOG) {
        self = reinterpret_cast<CDialogImplBase*>(lParam);
        if (self) {
            self->Bind(hwnd, true);
            lParam = self->m_initParam;
        }
    }
    // WM_SETFONT and a few others arrive before WM_INITDIALOG.
    if (!self) return FALSE;

    return DeliverDialogMessage(self, hwnd, msg, wParam, lParam);
}

}  // namespace tk
