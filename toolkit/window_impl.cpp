/*
 * Registers a window class, creates a window of it and routes the window's messages to the owning
 * object. Creation passes the object pointer to the window procedure, which binds it at
 * WM_NCCREATE and finds it through the window's user data afterwards. Messages the object leaves
 * unhandled go to DefWindowProc.
 */
#include "window_impl.h"

namespace tk {

ATOM CWindowImplBase::RegisterWindowClass(const WindowClassTraits& traits) {
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    wc.style = traits.style;
    wc.lpfnWndProc = &CWindowImplBase::WindowProcEntry;
    wc.hInstance = AppModule().GetModuleInstance();
    // The null instance makes LoadCursor look among the system cursors, so a cursor resource of
    // the program won't be found here.
    wc.hCursor = traits.cursor ? ::LoadCursorA(nullptr, traits.cursor) : nullptr;
    wc.hbrBackground = traits.background;
    wc.lpszClassName = traits.className;
    return ::RegisterClassExA(&wc);
}

HWND CWindowImplBase::CreateOfClass(ATOM windowClass, HWND parent, const RECT* rect,
                                    const char* name, DWORD style, DWORD exStyle) {
    // Create keeps the atom in a static, so a failed registration is not retried and each later
    // Create for that T ends here.
    if (!windowClass || m_hWnd) return nullptr;
    int x = CW_USEDEFAULT, y = CW_USEDEFAULT, width = CW_USEDEFAULT, height = CW_USEDEFAULT;
    if (rect) {
        x = rect->left;
        y = rect->top;
        // CreateWindowEx wants a size, not a corner: {10, 20, 110, 70} gives 100 by 50 at (10,
        // 20).
        width = rect->right - rect->left;
        height = rect->bottom - rect->top;
    }
    // `this` travels in the creation parameters; WindowProcEntry binds the
    // object at WM_NCCREATE, so m_hWnd is set before CreateWindowEx returns.
    m_creating = true;
    HWND hwnd = ::CreateWindowExA(exStyle, MAKEINTATOM(windowClass), name, style, x, y, width,
                                  height, parent, nullptr, AppModule().GetModuleInstance(), this);
    m_creating = false;
    return hwnd;
}

LRESULT CALLBACK CWindowImplBase::WindowProcEntry(HWND hwnd, UINT msg, WPARAM wParam,
                                                  LPARAM lParam) {
    auto* self = static_cast<CWindowImplBase*>(FromUserData(hwnd));
    if (!self && msg == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        self = static_cast<CWindowImplBase*>(create->lpCreateParams);
        if (self) self->Bind(hwnd, true);
    }
    // Messages before WM_NCCREATE (WM_GETMINMAXINFO) find no object.
    if (!self) return ::DefWindowProcA(hwnd, msg, wParam, lParam);

    self->Enter();
    LRESULT result = 0;
    if (!self->SafeProcess(hwnd, msg, wParam, lParam, result)) {
        result = ::DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    // Only the local result is read after this; keep it so, since OnFinalMessage may delete the
    // object.
    self->Leave(hwnd, msg);
    return result;
}

}  // namespace tk
