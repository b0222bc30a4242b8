#include "window.h"

namespace tk {

std::string CWindow::GetWindowText() const {
    // For double-byte text the length is an upper bound, not the exact
    // count; the copy's own result is the true length.
    int length = ::GetWindowTextLengthA(m_hWnd);
    if (length <= 0) return {};
    std::string text(static_cast<size_t>(length) + 1, '\0');
    int copied = ::GetWindowTextA(m_hWnd, text.data(), length + 1);
    text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
    return text;
}

std::string CWindow::GetClassName() const {
    char name[256] = {};  // class names are at most 256 characters
    int length = ::GetClassNameA(m_hWnd, name, sizeof name);
    return std::string(name, length > 0 ? static_cast<size_t>(length) : 0);
}

bool CWindow::CenterWindow(HWND center) {
    RECT window;
    if (!GetWindowRect(&window)) return false;
    if (!center) center = ::GetWindow(m_hWnd, GW_OWNER);
    if (center && (!::IsWindowVisible(center) || ::IsIconic(center))) center = nullptr;

    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    HMONITOR handle = ::MonitorFromWindow(center ? center : m_hWnd, MONITOR_DEFAULTTONEAREST);
    if (!::GetMonitorInfoA(handle, &monitor)) {
        ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &monitor.rcWork, 0);
    }
    const RECT& area = monitor.rcWork;
    RECT target = area;
    if (center) ::GetWindowRect(center, &target);

    int width = window.right - window.left;
    int height = window.bottom - window.top;
    int x = (target.left + target.right) / 2 - width / 2;
    int y = (target.top + target.bottom) / 2 - height / 2;
    // Inside the work area; a window larger than it keeps its top left corner
    // in view.
    if (x + width > area.right) x = area.right - width;
    if (x < area.left) x = area.left;
    if (y + height > area.bottom) y = area.bottom - height;
    if (y < area.top) y = area.top;
    return SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool CWindow::ModifyLong(int index, DWORD remove, DWORD add, UINT swpFlags) {
    DWORD old = static_cast<DWORD>(::GetWindowLongA(m_hWnd, index));
    DWORD style = (old & ~remove) | add;
    if (style == old) return false;
    ::SetWindowLongA(m_hWnd, index, static_cast<LONG>(style));
    if (swpFlags != 0) {
        SetWindowPos(nullptr, 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | swpFlags);
    }
    return true;
}

}  // namespace tk
