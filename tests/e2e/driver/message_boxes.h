// The message boxes and dialogs a program shows: its top-level windows of
// the dialog class "#32770". The main window is a property sheet, which is
// a dialog too, so callers name it to leave it out.
//
// A message box is a dialog whose text is the static control 0xFFFF and
// whose buttons have the ids of the answers (IDOK, IDCANCEL, IDYES...).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "remote_windows.h"

namespace e2e {

// The visible dialogs of the process other than `mainWindow`.
std::vector<HWND> DialogsOf(DWORD processId, HWND mainWindow = nullptr);

// The first visible dialog of the process other than `mainWindow` whose
// caption is `caption` (any caption when it is empty); null when none
// appeared in time.
HWND WaitForDialog(DWORD processId, HWND mainWindow, const std::string& caption = "",
                   DWORD timeout = kDefaultTimeout);

// True when no dialog other than `mainWindow` shows up during `period`:
// how a test sees that a command did nothing visible.
bool NoDialogAppears(DWORD processId, HWND mainWindow, DWORD period);

// Waits until the window has been destroyed.
bool WaitUntilGone(HWND window, DWORD timeout = kDefaultTimeout);

std::string MessageBoxText(HWND box);

// Presses the dialog's button with that id, as a click would; for a box
// without such a button (an OK-only box asked for IDCANCEL) the command is
// posted to the dialog itself, as the keyboard would give it.
bool PressButton(HWND dialog, int id);

}  // namespace e2e
