// The progress dialog of every extraction and conversion (dialog 206): a
// bar whose upper bound grows as items are counted, the item in hand, the
// running count, and "中止", which only asks the worker to stop. The worker
// thread drives it through Step and RequestEnd; only the end of the worker
// closes it.
#pragma once

#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>

#include "controls.h"
#include "dialog_impl.h"
#include "resource.h"

class CProgressDlg : public tk::CDialogImpl<CProgressDlg> {
public:
    enum { IDD = IDD_PROGRESS };

    // Worker thread. Counts an item (n == -1) or sets the bar's upper bound
    // (n >= 0); shows text and the count when text is not null. False, and
    // nothing changed, once cancelled.
    bool Step(const char* text, int n);
    // Worker thread: closes the dialog (result IDCANCEL), also when its
    // window does not exist yet; it then closes as soon as it is initialised.
    void RequestEnd();

    bool IsCancelled() const { return m_cancel.load(); }
    int Count() const;
    int Range() const;

    static tk::MessageMap<CProgressDlg> GetMessageMap();

private:
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, bool&);
    LRESULT OnRefresh(UINT, WPARAM, LPARAM, bool&);
    LRESULT OnEndRequest(UINT, WPARAM, LPARAM, bool&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, bool&);
    void OnCancel(WORD, WORD, HWND);
    // Shows the state the worker left; user-interface thread.
    void ApplyState();

    tk::CProgressBarCtrl m_bar;
    tk::CWindow m_itemLabel;
    tk::CWindow m_countLabel;

    // The worker never waits for the user-interface thread: Step changes
    // this state, and the dialog shows it on a timer. (A message sent per
    // item costs more than a small file's whole extraction.)
    mutable std::mutex m_lock;
    int m_count = 0;     // items counted by Step
    int m_range = 10;    // the bar's upper bound; the lower is 0
    int m_position = 0;  // the bar's position, advanced by 1 per item
    std::string m_item;  // the item shown
    bool m_itemChanged = false;
    std::atomic<bool> m_changed{false};

    std::atomic<bool> m_cancel{false};  // set by "中止", never cleared
    // The window as the worker may see it: set once the dialog is
    // initialised, cleared when it is destroyed.
    std::atomic<HWND> m_shown{nullptr};
    std::atomic<bool> m_endRequested{false};
};
