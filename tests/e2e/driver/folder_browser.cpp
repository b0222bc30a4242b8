// The shell's folder browser worked from outside.
#include "folder_browser.h"

#include <shlobj.h>
#include <commctrl.h>

#include <algorithm>

#include "message_boxes.h"
#include "unique_handle.h"

namespace e2e {

HWND WaitForFolderBrowser(DWORD processId, HWND mainWindow, DWORD timeout) {
    HWND found = nullptr;
    WaitUntil(
        [&] {
            for (HWND dialog : DialogsOf(processId, mainWindow)) {
                if (FindWindowExA(dialog, nullptr, "SysTreeView32", nullptr)) {
                    found = dialog;
                    return true;
                }
            }
            return false;
        },
        timeout);
    return found;
}

bool SelectFolder(HWND browser, const std::string& path) {
    // By an item identifier list, a block of bytes that means the same in
    // both processes: Wine's browser does not find a folder by its path
    // (BFFM_SETSELECTION with a string answers 0 and selects nothing).
    // Without COM on this thread, Wine's shell hands out identifier lists
    // that the browser, which has COM, does not take for the same folder.
    HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    struct ComEnd {
        HRESULT result;
        ~ComEnd() {
            if (SUCCEEDED(result)) CoUninitialize();
        }
    } comEnd{com};
    wchar_t wide[MAX_PATH] = {};
    if (!MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH)) return false;
    PIDLIST_ABSOLUTE item = nullptr;
    if (FAILED(SHParseDisplayName(wide, nullptr, &item, 0, nullptr))) return false;
    const UINT size = ILGetSize(item);
    SHFILEINFOA shown = {};
    SHGetFileInfoA(reinterpret_cast<const char*>(item), 0, &shown, sizeof shown, SHGFI_PIDL | SHGFI_DISPLAYNAME);
    DWORD processId = 0;
    GetWindowThreadProcessId(browser, &processId);
    base::UniqueKernelHandle process(
        OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE | PROCESS_VM_READ, FALSE, processId));
    const SIZE_T blockSize = std::max<SIZE_T>(size, sizeof(TVITEMA) + MAX_PATH);
    void* remote =
        process ? VirtualAllocEx(process.get(), nullptr, blockSize, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE) : nullptr;
    SIZE_T written = 0;
    bool ok = remote && WriteProcessMemory(process.get(), remote, item, size, &written) && written == size &&
              SendWithTimeout(browser, BFFM_SETSELECTIONA, FALSE, reinterpret_cast<LPARAM>(remote));
    CoTaskMemFree(item);
    // The browser has taken the item by the time the message returns, or
    // has quietly not: Wine's does not reach a folder three levels below
    // "My Computer" in one step, nor below the first level of Z: at all,
    // and keeps its first folder selected, which "OK" then gives. So the
    // tree's selected item must show the folder's name.
    char text[MAX_PATH] = {};
    HWND tree = ok ? FindWindowExA(browser, nullptr, "SysTreeView32", nullptr) : nullptr;
    LRESULT selected = 0;
    ok = tree && SendWithTimeout(tree, TVM_GETNEXTITEM, TVGN_CARET, 0, &selected) && selected;
    if (ok) {
        TVITEMA query = {};
        query.mask = TVIF_TEXT;
        query.hItem = reinterpret_cast<HTREEITEM>(selected);
        query.pszText = static_cast<char*>(remote) + sizeof query;
        query.cchTextMax = MAX_PATH;
        SIZE_T read = 0;
        ok = WriteProcessMemory(process.get(), remote, &query, sizeof query, &written) &&
             SendWithTimeout(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(remote)) &&
             ReadProcessMemory(process.get(), query.pszText, text, sizeof text - 1, &read);
    }
    if (remote) VirtualFreeEx(process.get(), remote, 0, MEM_RELEASE);
    return ok && lstrcmpiA(text, shown.szDisplayName) == 0;
}

bool ChooseFolder(HWND browser, const std::string& path) { return SelectFolder(browser, path) && PressButton(browser, IDOK); }

}  // namespace e2e
