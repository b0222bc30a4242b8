/*
 * Recognises an open-file dialog by its file-type list and file name edit, then fills in the path
 * and clicks the open button. The same two lookups serve the search and the typing, so a dialog
 * that was found has both controls.
 */
#include "open_file_dialog.h"

#include <dlgs.h>

#include "message_boxes.h"

namespace e2e {

HWND WaitForOpenFileDialog(DWORD processId, HWND mainWindow, DWORD timeout) {
    HWND found = nullptr;
    WaitUntil(
        [&] {
            for (HWND dialog : DialogsOf(processId, mainWindow)) {
                // Both are required, so a message box showing at the same time is passed over and
                // polling goes on.
                if (FileTypeList(dialog) && FileNameEdit(dialog)) {
                    found = dialog;
                    return true;
                }
            }
            return false;
        },
        timeout);
    return found;
}

HWND FileTypeList(HWND dialog) {
    HWND list = GetDlgItem(dialog, cmb1);
    return list && ClassNameOf(list) == "ComboBox" ? list : nullptr;
}

HWND FileNameEdit(HWND dialog) {
    if (HWND edit = GetDlgItem(dialog, edt1); edit && ClassNameOf(edit) == "Edit") return edit;
    HWND combo = GetDlgItem(dialog, cmb13);
    if (!combo) return nullptr;
    // ComboBoxEx32 > ComboBox > Edit, or ComboBox > Edit.
    if (ClassNameOf(combo) == "ComboBoxEx32") combo = FindWindowExA(combo, nullptr, "ComboBox", nullptr);
    return combo ? FindWindowExA(combo, nullptr, "Edit", nullptr) : nullptr;
}

namespace {
// The open button. Not GetDlgItem(IDOK): the explorer-style dialog has a
// toolbar with the id 1 as well.
HWND OpenButton(HWND dialog) {
    // Each search resumes after the previous button, and null ends the loop.
    for (HWND button = nullptr; (button = FindWindowExA(dialog, button, "Button", nullptr)) != nullptr;)
        if (GetDlgCtrlID(button) == IDOK) return button;
    return nullptr;
}
}  // namespace

bool ChooseFile(HWND dialog, const std::string& path) {
    HWND edit = FileNameEdit(dialog);
    // The text is read back before the click, so a path the edit cut short or changed is not
    // opened. Without an open button Click gets null and returns false.
    return edit && SetTextOf(edit, path) && TextOf(edit) == path && Click(OpenButton(dialog));
}

}  // namespace e2e
