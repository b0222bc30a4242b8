// CWindow: a window handle with one-line members for the calls the program
// makes. It is a plain copyable value: it owns nothing, and copying or
// destroying it never touches the window. All text is ANSI (code page 932).
#pragma once

#include <windows.h>

#include <string>

namespace tk {

class CWindow {
public:
    HWND m_hWnd = nullptr;

    CWindow(HWND hwnd = nullptr) : m_hWnd(hwnd) {}
    CWindow& operator=(HWND hwnd) {
        m_hWnd = hwnd;
        return *this;
    }
    operator HWND() const { return m_hWnd; }

    void Attach(HWND hwnd) { m_hWnd = hwnd; }
    HWND Detach() {
        HWND hwnd = m_hWnd;
        m_hWnd = nullptr;
        return hwnd;
    }

    bool IsWindow() const { return ::IsWindow(m_hWnd) != FALSE; }
    bool IsWindowVisible() const { return ::IsWindowVisible(m_hWnd) != FALSE; }
    bool IsIconic() const { return ::IsIconic(m_hWnd) != FALSE; }
    bool DestroyWindow() { return ::DestroyWindow(m_hWnd) != FALSE; }

    // Messages.
    LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return ::SendMessageA(m_hWnd, msg, wParam, lParam);
    }
    bool PostMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return ::PostMessageA(m_hWnd, msg, wParam, lParam) != FALSE;
    }

    // Relatives.
    CWindow GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    CWindow GetParent() const { return ::GetParent(m_hWnd); }
    CWindow GetOwner() const { return ::GetWindow(m_hWnd, GW_OWNER); }

    // Text.
    bool SetWindowText(const char* text) { return ::SetWindowTextA(m_hWnd, text) != FALSE; }
    std::string GetWindowText() const;
    bool SetDlgItemText(int id, const char* text) {
        return ::SetDlgItemTextA(m_hWnd, id, text) != FALSE;
    }
    std::string GetDlgItemText(int id) const { return GetDlgItem(id).GetWindowText(); }
    std::string GetClassName() const;

    // Placement.
    bool ShowWindow(int command) { return ::ShowWindow(m_hWnd, command) != FALSE; }
    bool MoveWindow(int x, int y, int width, int height, bool repaint = true) {
        return ::MoveWindow(m_hWnd, x, y, width, height, repaint) != FALSE;
    }
    bool MoveWindow(const RECT& rect, bool repaint = true) {
        return MoveWindow(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                          repaint);
    }
    bool SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
        return ::SetWindowPos(m_hWnd, insertAfter, x, y, cx, cy, flags) != FALSE;
    }
    bool GetClientRect(RECT* rect) const { return ::GetClientRect(m_hWnd, rect) != FALSE; }
    bool GetWindowRect(RECT* rect) const { return ::GetWindowRect(m_hWnd, rect) != FALSE; }
    // Centres a top-level window over `center` (by default its owner) when
    // that window is visible and not minimised, otherwise over the work
    // area of the monitor; then moves it as needed to lie inside that work
    // area, so that no part of a dialog ends up under the taskbar or off
    // screen.
    bool CenterWindow(HWND center = nullptr);

    // Painting.
    bool Invalidate(bool erase = true) { return ::InvalidateRect(m_hWnd, nullptr, erase) != FALSE; }
    bool InvalidateRect(const RECT* rect, bool erase = true) {
        return ::InvalidateRect(m_hWnd, rect, erase) != FALSE;
    }
    bool UpdateWindow() { return ::UpdateWindow(m_hWnd) != FALSE; }
    // WM_SETREDRAW: with false the window stops repainting itself while it
    // is filled; with true it draws again (the caller invalidates).
    void SetRedraw(bool redraw) { SendMessage(WM_SETREDRAW, redraw ? TRUE : FALSE); }

    // State.
    bool EnableWindow(bool enable = true) { return ::EnableWindow(m_hWnd, enable) != FALSE; }
    CWindow SetFocus() { return ::SetFocus(m_hWnd); }

    // Styles. Changing the frame bits of a visible window needs `swpFlags`
    // SWP_FRAMECHANGED (SetWindowPos with it is then called, as in
    // ModifyStyle(0, WS_MINIMIZEBOX, SWP_FRAMECHANGED)). Both return whether
    // the style changed.
    DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_STYLE)); }
    DWORD GetExStyle() const { return static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_EXSTYLE)); }
    bool ModifyStyle(DWORD remove, DWORD add, UINT swpFlags = 0) {
        return ModifyLong(GWL_STYLE, remove, add, swpFlags);
    }
    bool ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags = 0) {
        return ModifyLong(GWL_EXSTYLE, remove, add, swpFlags);
    }

    // Frame parts. SetIcon returns the previous icon of that size.
    HICON SetIcon(HICON icon, bool big) {
        return reinterpret_cast<HICON>(
            SendMessage(WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
    }
    bool SetMenu(HMENU menu) { return ::SetMenu(m_hWnd, menu) != FALSE; }
    HMENU GetMenu() const { return ::GetMenu(m_hWnd); }
    HMENU GetSystemMenu(bool revert = false) const { return ::GetSystemMenu(m_hWnd, revert); }

    int MessageBox(const char* text, const char* caption = nullptr, UINT type = MB_OK) {
        return ::MessageBoxA(m_hWnd, text, caption, type);
    }

private:
    bool ModifyLong(int index, DWORD remove, DWORD add, UINT swpFlags);
};

}  // namespace tk
