#include "property_page.h"

#include "app_module.h"

namespace tk {

CPropertyPageImplBase::CPropertyPageImplBase(UINT templateId) : m_psp() {
    m_psp.dwSize = sizeof m_psp;
    m_psp.dwFlags = PSP_DEFAULT;  // no PSP_USETITLE: the template's caption
    m_psp.hInstance = AppModule().GetResourceInstance();
    m_psp.pszTemplate = MAKEINTRESOURCEA(templateId);
    m_psp.pfnDlgProc = &CPropertyPageImplBase::PageProcEntry;
    m_psp.lParam = reinterpret_cast<LPARAM>(this);
}

INT_PTR CALLBACK CPropertyPageImplBase::PageProcEntry(HWND hwnd, UINT msg, WPARAM wParam,
                                                      LPARAM lParam) {
    auto* self = static_cast<CPropertyPageImplBase*>(FromUserData(hwnd));
    if (!self && msg == WM_INITDIALOG && lParam) {
        // lParam is the sheet's own copy of the PROPSHEETPAGE; its lParam is
        // still the page object.
        self = reinterpret_cast<CPropertyPageImplBase*>(
            reinterpret_cast<const PROPSHEETPAGEA*>(lParam)->lParam);
        if (self) self->Bind(hwnd, true);
    }
    if (!self) return FALSE;

    return DeliverDialogMessage(self, hwnd, msg, wParam, lParam);
}

}  // namespace tk
