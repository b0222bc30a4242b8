// CMessageTarget: what every window implementation of the layer shares (a
// window, a dialog, a property page, a subclassed property sheet). Each kind
// has one entry procedure that recovers the object from the window (the
// window's user data, or a subclass's reference data), runs the message
// through ProcessWindowMessage, and falls back to the kind's default
// processing. No exception leaves an entry procedure: one that escapes a
// handler is caught there and the message gets the default processing.
//
// Lifetime: the object is bound to its window from the first message that
// carries it (WM_NCCREATE, WM_INITDIALOG, the sheet's initialisation) and
// unbound at WM_NCDESTROY: the user data is cleared and m_hWnd set to null.
// OnFinalMessage(hwnd) follows once no message of this window is being
// handled any more, so an object may delete itself there even when its
// window was destroyed from inside one of its own handlers. A window whose
// creation fails inside Create gets no OnFinalMessage: Create returns null
// and the caller still owns the object.
#pragma once

#include <windows.h>

#include "message_map.h"
#include "window.h"

namespace tk {

class CMessageTarget : public CWindow {
public:
    CMessageTarget() = default;
    CMessageTarget(const CMessageTarget&) = delete;
    CMessageTarget& operator=(const CMessageTarget&) = delete;
    virtual ~CMessageTarget() = default;

    // The class's message map and the layer's own handling for this kind
    // of window; true when the message was handled, with its result.
    virtual bool ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                      LRESULT& result) = 0;

    // Called after WM_NCDESTROY; the object is no longer bound.
    virtual void OnFinalMessage(HWND hwnd) { (void)hwnd; }

protected:
    // The object kept in a window's user data by the entry procedures.
    static CMessageTarget* FromUserData(HWND hwnd);
    // Binds to hwnd; with keepInUserData the user data holds the object.
    void Bind(HWND hwnd, bool keepInUserData);

    // One message on a bound object: ProcessWindowMessage with exceptions
    // stopped; the unbinding at WM_NCDESTROY, and OnFinalMessage when the
    // outermost message of the window returns. Call Leave last: the object
    // may be gone after it.
    void Enter() { ++m_depth; }
    bool SafeProcess(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) noexcept;
    void Leave(HWND hwnd, UINT msg) noexcept;

    // A dialog procedure's answer: most results go into DWLP_MSGRESULT with
    // TRUE returned; the few messages whose result is the return value itself
    // (WM_INITDIALOG, WM_CTLCOLOR..., WM_COMPAREITEM, ...) return it
    // directly. Unhandled: FALSE, so the dialog manager does the default,
    // except WM_INITDIALOG, which answers TRUE (give the default focus).
    static INT_PTR DialogResult(HWND hwnd, UINT msg, bool handled, LRESULT result);
    // One message of a dialog or page procedure on a bound object.
    static INT_PTR DeliverDialogMessage(CMessageTarget* self, HWND hwnd, UINT msg, WPARAM wParam,
                                        LPARAM lParam);

    // Set by a Create around the creating call.
    bool m_creating = false;

private:
    int m_depth = 0;
    bool m_finalPending = false;
    bool m_inUserData = false;
};

// What every kind of window of the layer does with T's map: route the
// message through it. Kind is the kind's own base (CWindowImplBase, ...).
template <typename T, typename Kind>
class CMessageMapRouting : public Kind {
public:
    using Kind::Kind;

    // A class without messages of its own needs no map.
    static MessageMap<T> GetMessageMap() { return {}; }

    bool ProcessWindowMessage(HWND, UINT msg, WPARAM wParam, LPARAM lParam,
                              LRESULT& result) override {
        return RouteMessage<T>(static_cast<T&>(*this), T::GetMessageMap(), msg, wParam, lParam,
                               result);
    }
};

}  // namespace tk
