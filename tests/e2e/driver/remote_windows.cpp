#include "remote_windows.h"

#include <vector>

namespace e2e {

bool WaitUntil(const std::function<bool()>& done, DWORD timeout) {
    const ULONGLONG start = GetTickCount64();
    for (;;) {
        if (done()) return true;
        if (GetTickCount64() - start >= timeout) return false;
        Sleep(20);
    }
}

bool SendWithTimeout(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result, DWORD timeout) {
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutA(window, message, wParam, lParam, SMTO_ABORTIFHUNG, timeout, &answer)) return false;
    if (result) *result = static_cast<LRESULT>(answer);
    return true;
}

bool Synchronize(HWND window, DWORD timeout) { return SendWithTimeout(window, WM_NULL, 0, 0, nullptr, timeout); }

namespace {
struct WindowSearch {
    DWORD processId;
    std::vector<HWND> found;
};
BOOL CALLBACK CollectWindowOfProcess(HWND window, LPARAM data) {
    auto& search = *reinterpret_cast<WindowSearch*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search.processId) search.found.push_back(window);
    return TRUE;
}
}  // namespace

std::vector<HWND> TopLevelWindowsOf(DWORD processId) {
    WindowSearch search{processId, {}};
    EnumWindows(&CollectWindowOfProcess, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::vector<HWND> VisibleWindowsOfClass(DWORD processId, const std::string& className) {
    std::vector<HWND> found;
    for (HWND window : TopLevelWindowsOf(processId))
        if (IsWindowVisible(window) && ClassNameOf(window) == className) found.push_back(window);
    return found;
}

std::string ClassNameOf(HWND window) {
    char name[256] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

std::string TextOf(HWND window) {
    LRESULT length = 0;
    if (!SendWithTimeout(window, WM_GETTEXTLENGTH, 0, 0, &length) || length <= 0) return {};
    std::vector<char> text(static_cast<size_t>(length) + 1);
    LRESULT copied = 0;
    if (!SendWithTimeout(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), &copied)) return {};
    return std::string(text.data(), static_cast<size_t>(copied));
}

bool SetTextOf(HWND window, const std::string& text) {
    LRESULT done = FALSE;
    return SendWithTimeout(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), &done) && done;
}

bool Click(HWND button) { return IsWindow(button) && IsWindowEnabled(button) && PostMessageA(button, BM_CLICK, 0, 0); }

bool IsChecked(HWND button) {
    LRESULT state = BST_UNCHECKED;
    return SendWithTimeout(button, BM_GETCHECK, 0, 0, &state) && state == BST_CHECKED;
}

bool SetChecked(HWND button, bool checked, DWORD timeout) {
    if (IsChecked(button) == checked) return true;
    // A click on a ticked radio button leaves it ticked; unticking one is
    // done by clicking another button of its group.
    if (!Click(button)) return false;
    return WaitUntil([&] { return IsChecked(button) == checked; }, timeout);
}

namespace {
// The strings of a list box or of a combo box's list, asked in UTF-16 and
// converted here: Wine carries LB_GETTEXT and CB_GETLBTEXT across processes
// as UTF-16 and, for the ANSI messages, hands those bytes back unconverted
// (twice the length the buffer was sized for).
struct ItemMessages {
    UINT count, length, text;
    LRESULT error;
};
constexpr ItemMessages kListBoxMessages{LB_GETCOUNT, LB_GETTEXTLEN, LB_GETTEXT, LB_ERR};
constexpr ItemMessages kComboBoxMessages{CB_GETCOUNT, CB_GETLBTEXTLEN, CB_GETLBTEXT, CB_ERR};

bool SendWide(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT error, LRESULT& answer) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, kDefaultTimeout, &result))
        return false;
    answer = static_cast<LRESULT>(result);
    return answer != error;
}

std::string ToAnsi(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string ansi(static_cast<size_t>(size > 0 ? size : 1), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, -1, ansi.data(), size, nullptr, nullptr);
    ansi.resize(ansi.size() - 1);  // the NUL
    return ansi;
}

std::vector<std::string> ItemsOf(HWND control, const ItemMessages& messages) {
    std::vector<std::string> items;
    LRESULT count = 0;
    if (!SendWide(control, messages.count, 0, 0, messages.error, count)) return items;
    for (int i = 0; i < static_cast<int>(count); ++i) {
        LRESULT length = 0;
        if (!SendWide(control, messages.length, i, 0, messages.error, length)) break;
        std::vector<wchar_t> text(static_cast<size_t>(length) + 1);
        LRESULT copied = 0;
        if (!SendWide(control, messages.text, i, reinterpret_cast<LPARAM>(text.data()), messages.error, copied))
            break;
        text.back() = L'\0';
        items.push_back(ToAnsi(text.data()));
    }
    return items;
}
}  // namespace

std::vector<std::string> ListBoxItems(HWND listBox) { return ItemsOf(listBox, kListBoxMessages); }

std::vector<std::string> ComboBoxItems(HWND comboBox) { return ItemsOf(comboBox, kComboBoxMessages); }

int ComboBoxSelection(HWND comboBox) {
    LRESULT index = CB_ERR;
    if (!SendWithTimeout(comboBox, CB_GETCURSEL, 0, 0, &index)) return -1;
    return static_cast<int>(index);
}

bool BringToFront(HWND window, DWORD timeout) {
    return WaitUntil(
        [&] {
            if (GetForegroundWindow() == window) return true;
            SetForegroundWindow(window);
            return false;
        },
        timeout);
}

bool PressKeys(HWND window, std::initializer_list<WORD> keys) {
    if (!BringToFront(window)) return false;
    std::vector<INPUT> inputs;
    auto add = [&](WORD key, DWORD flags) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key;
        input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(key, MAPVK_VK_TO_VSC));
        input.ki.dwFlags = flags;
        inputs.push_back(input);
    };
    for (WORD key : keys) add(key, 0);
    for (auto key = std::rbegin(keys); key != std::rend(keys); ++key) add(*key, KEYEVENTF_KEYUP);
    return SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) == inputs.size();
}

bool MovePointer(POINT screenPoint) {
    // Absolute positions count from 0 to 65535 across the primary screen.
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    if (width <= 1 || height <= 1) return false;
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = MulDiv(screenPoint.x, 65535, width - 1);
    input.mi.dy = MulDiv(screenPoint.y, 65535, height - 1);
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    return SendInput(1, &input, sizeof input) == 1;
}

bool DoubleClick(HWND window, POINT point) {
    if (!ClientToScreen(window, &point) || !BringToFront(GetAncestor(window, GA_ROOT))) return false;
    return DoubleClickAt(point);
}

bool DoubleClickAt(POINT point) {
    // The pointer is moved first, and the buttons are pressed only once it
    // has stayed there a while. Under Wine the position the system reports
    // can jump back to where the pointer was before a move some 100 ms
    // after it (a late report of the X pointer); buttons pressed then act
    // there, and a jump between the two clicks makes them two single
    // clicks, or a drag, on another spot.
    auto isThere = [&] {
        POINT now{};
        return GetCursorPos(&now) && now.x == point.x && now.y == point.y;
    };
    auto staysThere = [&] {
        if (!MovePointer(point)) return false;
        for (int look = 0; look < 10; ++look) {
            Sleep(30);
            if (!isThere()) return false;
        }
        return true;
    };
    if (!WaitUntil(staysThere)) return false;
    std::vector<INPUT> inputs;
    for (DWORD flags : {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP}) {
        INPUT input{};
        input.type = INPUT_MOUSE;
        input.mi.dwFlags = flags;  // no move: the buttons act where the pointer is
        inputs.push_back(input);
    }
    return SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) == inputs.size();
}

UINT WindowDpiInItsProcess(HANDLE process, HWND window) {
    FARPROC getDpi = GetProcAddress(GetModuleHandleA("user32.dll"), "GetDpiForWindow");
    if (!getDpi) return 0;
    // GetDpiForWindow takes one pointer-sized argument and returns 32 bits,
    // stdcall, as a thread's start routine does.
    HANDLE thread = CreateRemoteThread(process, nullptr, 0,
                                       reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<void (*)()>(getDpi)),
                                       window, 0, nullptr);
    if (!thread) return 0;
    DWORD dpi = 0;
    if (WaitForSingleObject(thread, kDefaultTimeout) != WAIT_OBJECT_0 || !GetExitCodeThread(thread, &dpi)) dpi = 0;
    CloseHandle(thread);
    return dpi;
}

}  // namespace e2e
