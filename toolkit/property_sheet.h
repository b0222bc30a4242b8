// CPropertySheetImpl<T>: a modeless property sheet whose window is
// subclassed, so that T's message map sees the sheet's messages first
// (WM_SYSCOMMAND, WM_COMMAND from the menu and accelerators, ...). What the
// map does not take goes to the sheet's own procedure, which passes an
// unhandled WM_COMMAND on to the active page. Results are plain window
// procedure results here: the subclass sits in front of the dialog
// manager.
//
//   class CMainDlg : public tk::CPropertySheetImpl<CMainDlg>, ... {
//       CMainDlg() { AddPage(m_listPage); AddPage(m_configPage); }
//       static tk::MessageMap<CMainDlg> GetMessageMap();
//   };
//   HWND main = dlg.Create(nullptr);
//
// A modeless sheet needs its thread's loop to offer messages to
// IsDialogMessage (PSM_ISDIALOGMESSAGE) for keyboard navigation and tab
// switching, and it never destroys itself: its owner calls DestroyWindow.
// Pressing OK or Cancel (also Esc, which the dialog manager turns into
// IDCANCEL) only marks a modeless sheet as ended; a program that removes
// those buttons may want to map IDCANCEL itself.
#pragma once

#include <windows.h>
#include <prsht.h>

#include <vector>

#include "controls.h"
#include "message_map.h"
#include "message_target.h"
#include "property_page.h"

namespace tk {

class CPropertySheetImplBase : public CMessageTarget {
public:
    // Pages in tab order, before Create. The page objects must outlive the
    // sheet's window.
    void AddPage(CPropertyPageImplBase& page) { m_pages.push_back(&page); }

    // Creates the modeless sheet (start page m_psh.nStartPage, 0 unless
    // changed) and returns its window, or null.
    HWND Create(HWND parent = nullptr);

    // PSM_SETTITLE: style 0 shows the text as it is; PSH_PROPTITLE puts the
    // system's "Properties for" in front of it.
    void SetTitle(const char* title, UINT style = 0) {
        SendMessage(PSM_SETTITLEA, style, reinterpret_cast<LPARAM>(title));
    }
    CTabCtrl GetTabControl() const {
        return reinterpret_cast<HWND>(SendMessage(PSM_GETTABCONTROL));
    }
    // The index of the current page, as the tab control has it.
    int GetActiveIndex() const { return GetTabControl().GetCurSel(); }
    // Makes page `index` current; the current page may refuse to be left.
    bool SetActivePage(int index) { return SendMessage(PSM_SETCURSEL, index) != FALSE; }
    CWindow GetActivePage() const {
        return reinterpret_cast<HWND>(SendMessage(PSM_GETCURRENTPAGEHWND));
    }
    // The window of page `index`; null while that page has not been shown.
    CWindow GetPage(int index) const {
        return reinterpret_cast<HWND>(SendMessage(PSM_INDEXTOHWND, index));
    }
    // For the message loop: true when the sheet dealt with the message
    // (keyboard navigation, Ctrl+Tab).
    bool IsDialogMessage(MSG* msg) {
        return m_hWnd && SendMessage(PSM_ISDIALOGMESSAGE, 0, reinterpret_cast<LPARAM>(msg));
    }

    // Built at construction: no caption, start page 0, modeless, no Apply
    // button, the layer's sheet callback. Create fills in the pages and the
    // parent.
    PROPSHEETHEADERA m_psh;

protected:
    CPropertySheetImplBase();

private:
    void Subclass(HWND hwnd);
    static int CALLBACK SheetCallback(HWND hwnd, UINT msg, LPARAM lParam);
    static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR id, DWORD_PTR refData);

    std::vector<CPropertyPageImplBase*> m_pages;
    std::vector<PROPSHEETPAGEA> m_pageRecords;
};

template <typename T>
class CPropertySheetImpl : public CMessageMapRouting<T, CPropertySheetImplBase> {};

}  // namespace tk
