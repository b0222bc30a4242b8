// The program's main window seen from outside: a property sheet with a
// menu, whose pages are dialogs. A small view that owns nothing.
#pragma once

#include <windows.h>

#include <string>

#include "remote_windows.h"

namespace e2e {

class MainWindow {
public:
    MainWindow() = default;
    explicit MainWindow(HWND window) : window_(window) {}
    HWND Handle() const { return window_; }

    std::string Title() const { return TextOf(window_); }

    // Commands as the menu and the close box give them. Posted, never sent:
    // a command that opens a modal dialog or a message box returns only
    // when it is closed, and the test has to see it first.
    bool PostCommand(int command) const;
    bool PostCloseBox() const;  // WM_SYSCOMMAND SC_CLOSE, as the title bar button

    // Pages. SelectPage asks the sheet (PSM_SETCURSEL) like a click on the
    // tab, so the page being left gets its kill-active notification, and
    // waits until the new page is the current one.
    bool SelectPage(int index, DWORD timeout = kDefaultTimeout) const;
    int ActivePageIndex() const;  // -1 when the sheet does not answer
    HWND ActivePage() const;
    HWND Page(int index) const;  // null when there is no such page
    // A control of the active page by its id, or null.
    HWND Control(int id) const;

private:
    HWND window_ = nullptr;
};

}  // namespace e2e
