// CPropertyPageImpl<T>: a page of a property sheet, built from the dialog
// template T::IDD (its caption becomes the tab's text). The page's window
// exists only once the sheet has first shown the page. Its messages go
// through T's map, then to the layer's handling of the sheet's
// notifications, which calls T's hooks:
//
//   bool OnSetActive()   the page is about to be shown; false keeps the sheet
//                        on the page it was on. Default: true.
//   bool OnKillActive()  the page is about to be left (another tab chosen, or
//                        SetActivePage); false keeps it. Default: true.
//
// A hook is declared in T as a plain public member function with the same
// signature (no `override`: the layer calls it through T).
#pragma once

#include <windows.h>
#include <prsht.h>

#include "message_map.h"
#include "message_target.h"

namespace tk {

class CPropertyPageImplBase : public CMessageTarget {
public:
    // What the sheet builds the page from; filled at construction.
    PROPSHEETPAGEA m_psp;

protected:
    explicit CPropertyPageImplBase(UINT templateId);

private:
    static INT_PTR CALLBACK PageProcEntry(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
};

template <typename T>
class CPropertyPageImpl : public CMessageMapRouting<T, CPropertyPageImplBase> {
    using Routing = CMessageMapRouting<T, CPropertyPageImplBase>;

public:
    CPropertyPageImpl() : Routing(T::IDD) {}

    bool OnSetActive() { return true; }
    bool OnKillActive() { return true; }

    bool ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                              LRESULT& result) override {
        if (Routing::ProcessWindowMessage(hwnd, msg, wParam, lParam, result)) return true;
        T& self = static_cast<T&>(*this);
        if (msg != WM_NOTIFY || !lParam) return false;
        // The answers the sheet expects (in DWLP_MSGRESULT, which the page's
        // entry procedure fills): PSN_SETACTIVE 0 to accept the activation,
        // -1 to refuse it; PSN_KILLACTIVE FALSE to let the page go, TRUE to
        // keep it.
        switch (reinterpret_cast<NMHDR*>(lParam)->code) {
        case PSN_SETACTIVE:
            result = self.OnSetActive() ? 0 : -1;
            return true;
        case PSN_KILLACTIVE:
            result = self.OnKillActive() ? FALSE : TRUE;
            return true;
        default:
            return false;
        }
    }
};

}  // namespace tk
