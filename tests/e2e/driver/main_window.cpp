/*
 * Drives a property sheet by window messages: commands are posted and return before the program
 * handles them, while questions are sent with a time limit. A page change is confirmed through the
 * tab control's index, and controls are looked up in whichever page is current at the call.
 */
#include "main_window.h"

#include <commctrl.h>
#include <prsht.h>

namespace e2e {

bool MainWindow::PostCommand(int command) const {
    return PostMessageA(window_, WM_COMMAND, MAKEWPARAM(command, 0), 0);
}

bool MainWindow::PostCloseBox() const { return PostMessageA(window_, WM_SYSCOMMAND, SC_CLOSE, 0); }

bool MainWindow::SelectPage(int index, DWORD timeout) const {
    // The send's success only means the sheet answered; if the page being left refuses, the index
    // never changes and the wait below runs out.
    if (!SendWithTimeout(window_, PSM_SETCURSEL, index, 0, nullptr, timeout)) return false;
    return WaitUntil([&] { return ActivePageIndex() == index; }, timeout);
}

int MainWindow::ActivePageIndex() const {
    LRESULT tab = 0;
    if (!SendWithTimeout(window_, PSM_GETTABCONTROL, 0, 0, &tab) || !tab) return -1;
    LRESULT index = -1;
    if (!SendWithTimeout(reinterpret_cast<HWND>(tab), TCM_GETCURSEL, 0, 0, &index)) return -1;
    return static_cast<int>(index);
}

HWND MainWindow::ActivePage() const {
    LRESULT page = 0;
    SendWithTimeout(window_, PSM_GETCURRENTPAGEHWND, 0, 0, &page);
    return reinterpret_cast<HWND>(page);
}

HWND MainWindow::Page(int index) const {
    LRESULT page = 0;
    SendWithTimeout(window_, PSM_INDEXTOHWND, index, 0, &page);
    return reinterpret_cast<HWND>(page);
}

HWND MainWindow::Control(int id) const {
    HWND page = ActivePage();
    return page ? GetDlgItem(page, id) : nullptr;
}

}  // namespace e2e
