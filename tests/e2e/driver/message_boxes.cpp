/*
 * Finds a process's dialogs by listing its top-level windows afresh on each poll, then reads or
 * answers them through their child controls. The waiting functions share that one filter.
 */
#include "message_boxes.h"

namespace e2e {

namespace {
// The control that holds a message box's text.
constexpr int kMessageBoxTextId = 0xFFFF;
}  // namespace

std::vector<HWND> DialogsOf(DWORD processId, HWND mainWindow) {
    std::vector<HWND> dialogs;
    for (HWND window : TopLevelWindowsOf(processId))
        if (window != mainWindow && IsWindowVisible(window) && ClassNameOf(window) == "#32770")
            dialogs.push_back(window);
    return dialogs;
}

HWND WaitForDialog(DWORD processId, HWND mainWindow, const std::string& caption, DWORD timeout) {
    HWND found = nullptr;
    WaitUntil(
        [&] {
            for (HWND dialog : DialogsOf(processId, mainWindow)) {
                if (caption.empty() || TextOf(dialog) == caption) {
                    found = dialog;
                    return true;
                }
            }
            return false;
        },
        timeout);
    return found;
}

bool NoDialogAppears(DWORD processId, HWND mainWindow, DWORD period) {
    // An open dialog ends the wait at once with false; true costs the whole period.
    return !WaitUntil([&] { return !DialogsOf(processId, mainWindow).empty(); }, period);
}

bool WaitUntilGone(HWND window, DWORD timeout) {
    return WaitUntil([&] { return !IsWindow(window); }, timeout);
}

std::string MessageBoxText(HWND box) {
    HWND text = GetDlgItem(box, kMessageBoxTextId);
    return text ? TextOf(text) : std::string();
}

bool PressButton(HWND dialog, int id) {
    // A button that exists but is disabled makes Click fail, and no command is posted in its
    // place.
    if (HWND button = GetDlgItem(dialog, id)) return Click(button);
    // The low word carries the id and the high word the notification code, as a button's own
    // WM_COMMAND would.
    return PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
}

}  // namespace e2e
