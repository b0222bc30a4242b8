// The shell's folder browser worked from outside.
#include "folder_browser.h"

#include <shlobj.h>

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
    DWORD processId = 0;
    GetWindowThreadProcessId(browser, &processId);
    base::UniqueKernelHandle process(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, processId));
    void* remote = process ? VirtualAllocEx(process.get(), nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)
                           : nullptr;
    SIZE_T written = 0;
    bool ok = remote && WriteProcessMemory(process.get(), remote, item, size, &written) && written == size &&
              SendWithTimeout(browser, BFFM_SETSELECTIONA, FALSE, reinterpret_cast<LPARAM>(remote));
    // The browser has taken the item by the time the message returns.
    if (remote) VirtualFreeEx(process.get(), remote, 0, MEM_RELEASE);
    CoTaskMemFree(item);
    return ok;
}

bool ChooseFolder(HWND browser, const std::string& path) { return SelectFolder(browser, path) && PressButton(browser, IDOK); }

}  // namespace e2e
