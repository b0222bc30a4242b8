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

std::vector<std::string> ListBoxItems(HWND listBox) {
    // Asked in UTF-16 and converted here: Wine carries LB_GETTEXT across
    // processes as UTF-16 and, for the ANSI message, hands those bytes back
    // unconverted (twice the length the buffer was sized for).
    std::vector<std::string> items;
    DWORD_PTR count = 0;
    if (!SendMessageTimeoutW(listBox, LB_GETCOUNT, 0, 0, SMTO_ABORTIFHUNG, kDefaultTimeout, &count) ||
        static_cast<LRESULT>(count) == LB_ERR)
        return items;
    for (int i = 0; i < static_cast<int>(count); ++i) {
        DWORD_PTR length = 0;
        if (!SendMessageTimeoutW(listBox, LB_GETTEXTLEN, i, 0, SMTO_ABORTIFHUNG, kDefaultTimeout, &length) ||
            static_cast<LRESULT>(length) == LB_ERR)
            break;
        std::vector<wchar_t> text(static_cast<size_t>(length) + 1);
        DWORD_PTR copied = 0;
        if (!SendMessageTimeoutW(listBox, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                                 kDefaultTimeout, &copied) ||
            static_cast<LRESULT>(copied) == LB_ERR)
            break;
        text.back() = L'\0';
        const int size = WideCharToMultiByte(CP_ACP, 0, text.data(), -1, nullptr, 0, nullptr, nullptr);
        std::string item(static_cast<size_t>(size > 0 ? size : 1), '\0');
        WideCharToMultiByte(CP_ACP, 0, text.data(), -1, item.data(), size, nullptr, nullptr);
        item.resize(item.size() - 1);  // the NUL
        items.push_back(item);
    }
    return items;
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

}  // namespace e2e
