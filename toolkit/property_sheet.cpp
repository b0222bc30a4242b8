#include "property_sheet.h"

#include <commctrl.h>

#include "app_module.h"

namespace tk {

namespace {

// The sheet whose PropertySheet call runs on this thread. The sheet
// callback has no user data of its own, and it is the one place that sees
// the sheet's window before the pages are created.
thread_local CPropertySheetImplBase* t_creatingSheet = nullptr;

constexpr UINT_PTR kSubclassId = 1;

}  // namespace

CPropertySheetImplBase::CPropertySheetImplBase() : m_psh() {
    m_psh.dwSize = sizeof m_psh;
    m_psh.dwFlags = PSH_MODELESS | PSH_NOAPPLYNOW | PSH_USECALLBACK | PSH_PROPSHEETPAGE;
    m_psh.pszCaption = nullptr;
    m_psh.nStartPage = 0;
    m_psh.pfnCallback = &CPropertySheetImplBase::SheetCallback;
}

HWND CPropertySheetImplBase::Create(HWND parent) {
    if (m_hWnd || m_pages.empty()) return nullptr;
    // The sheet copies the page records when it is created.
    m_pageRecords.clear();
    for (CPropertyPageImplBase* page : m_pages) m_pageRecords.push_back(page->m_psp);
    m_psh.hwndParent = parent;
    m_psh.hInstance = AppModule().GetResourceInstance();
    m_psh.nPages = static_cast<UINT>(m_pageRecords.size());
    m_psh.ppsp = m_pageRecords.data();

    CPropertySheetImplBase* outer = t_creatingSheet;
    t_creatingSheet = this;
    m_creating = true;
    INT_PTR created = ::PropertySheetA(&m_psh);
    m_creating = false;
    t_creatingSheet = outer;

    if (created == 0 || created == -1) return nullptr;
    auto hwnd = reinterpret_cast<HWND>(created);
    if (!m_hWnd) Subclass(hwnd);  // the callback did not run
    return hwnd;
}

void CPropertySheetImplBase::Subclass(HWND hwnd) {
    if (::SetWindowSubclass(hwnd, &CPropertySheetImplBase::SubclassProc, kSubclassId,
                            reinterpret_cast<DWORD_PTR>(this))) {
        Bind(hwnd, false);
    }
}

int CALLBACK CPropertySheetImplBase::SheetCallback(HWND hwnd, UINT msg, LPARAM) {
    // PSCB_INITIALIZED comes while the sheet initialises, before its pages
    // exist, so the map already sees what they send.
    if (msg == PSCB_INITIALIZED && t_creatingSheet && !t_creatingSheet->m_hWnd) {
        t_creatingSheet->Subclass(hwnd);
    }
    return 0;
}

LRESULT CALLBACK CPropertySheetImplBase::SubclassProc(HWND hwnd, UINT msg, WPARAM wParam,
                                                      LPARAM lParam, UINT_PTR,
                                                      DWORD_PTR refData) {
    auto* self = reinterpret_cast<CPropertySheetImplBase*>(refData);
    self->Enter();
    LRESULT result = 0;
    if (!self->SafeProcess(hwnd, msg, wParam, lParam, result)) {
        result = ::DefSubclassProc(hwnd, msg, wParam, lParam);
    }
    if (msg == WM_NCDESTROY) {
        ::RemoveWindowSubclass(hwnd, &CPropertySheetImplBase::SubclassProc, kSubclassId);
    }
    self->Leave(hwnd, msg);
    return result;
}

}  // namespace tk
