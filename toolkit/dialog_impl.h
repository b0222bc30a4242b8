// CDialogImpl<T>: a dialog from the template T::IDD of the program's
// resources, its messages routed through T's message map.
//
//   class CAboutDlg : public tk::CDialogImpl<CAboutDlg> {
//   public:
//       enum { IDD = 100 };
//       static tk::MessageMap<CAboutDlg> GetMessageMap() {
//           using Row = tk::MessageRow<CAboutDlg>;
//           static const Row rows[] = {
//               Row::Message(WM_INITDIALOG, &CAboutDlg::OnInitDialog),
//               Row::CommandRange(IDOK, IDCANCEL, &CAboutDlg::OnCloseCmd),
//           };
//           return rows;
//       }
//       ...
//       void OnCloseCmd(WORD, WORD id, HWND) { EndDialog(id); }
//   };
//   CAboutDlg().DoModal();
//
// The layer does nothing with OK and Cancel by itself: a dialog that does
// not map IDOK and IDCANCEL (Enter, Esc, the close box) stays open.
// WM_INITDIALOG reaches the map with lParam = the initParam given to DoModal
// or Create; a WM_INITDIALOG handler returns TRUE for the default focus.
// Worker threads talk to a dialog with SendMessage or PostMessage of a
// message of their own (WM_APP + n) that the map handles; EndDialog must be
// called on the dialog's own thread.
#pragma once

#include <windows.h>

#include "app_module.h"
#include "message_map.h"
#include "message_target.h"

namespace tk {

class CDialogImplBase : public CMessageTarget {
public:
    // Ends a modal dialog: DoModal returns `result` once the current message
    // has been handled. A modeless dialog is hidden only; destroy it with
    // DestroyWindow.
    bool EndDialog(INT_PTR result) { return ::EndDialog(m_hWnd, result) != FALSE; }

protected:
    INT_PTR DoModalOf(UINT templateId, HWND owner, LPARAM initParam);
    HWND CreateOf(UINT templateId, HWND owner, LPARAM initParam);

private:
    static INT_PTR CALLBACK DialogProcEntry(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    LPARAM m_initParam = 0;
};

template <typename T>
class CDialogImpl : public CMessageMapRouting<T, CDialogImplBase> {
public:
    // Runs the dialog modally with its own message loop; returns the value
    // given to EndDialog, or -1 when the dialog could not be created. The
    // owner is disabled while the dialog runs.
    INT_PTR DoModal(HWND owner = ::GetActiveWindow(), LPARAM initParam = 0) {
        return this->DoModalOf(T::IDD, owner, initParam);
    }
    // A modeless dialog; its thread's loop must pass messages through
    // ::IsDialogMessage for keyboard navigation. Null on failure.
    HWND Create(HWND owner, LPARAM initParam = 0) {
        return this->CreateOf(T::IDD, owner, initParam);
    }
};

}  // namespace tk
