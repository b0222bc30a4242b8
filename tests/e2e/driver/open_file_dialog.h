// The system's open-file dialog (GetOpenFileName) as another program shows
// it, worked from outside. It is found by its controls, not its caption,
// which is the system's own and in the system's language.
//
// Controls by the ids of the common dialog's templates: the file-type list
// is the combo box cmb1 (0x470) in the classic and the explorer-style
// dialog alike. The file name is the edit edt1 (0x480) in the classic
// dialog; the explorer-style one (what Wine shows) has the combo box cmb13
// (0x47C), a ComboBoxEx32 whose combo box holds the edit typed into.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "remote_windows.h"

namespace e2e {

// The visible open-file dialog of the process, or null when none appeared
// in time.
HWND WaitForOpenFileDialog(DWORD processId, HWND mainWindow, DWORD timeout = kDefaultTimeout);

// The file-type list: its descriptions and the index shown.
HWND FileTypeList(HWND dialog);

// The edit control the file name is typed into, or null.
HWND FileNameEdit(HWND dialog);

// Types `path` as the file name and presses the open button, as a person
// would; the dialog then checks the file and closes.
bool ChooseFile(HWND dialog, const std::string& path);

}  // namespace e2e
