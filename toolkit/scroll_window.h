// CScrollWindowImpl<T>: a CWindowImpl that scrolls a content of a given
// total size. It keeps the scroll offset, the total size, the line step (a
// hundredth of the total, at least a minimum that T may set, by default one
// pixel) and the page step (a tenth, at least one pixel), and the client
// size; it runs the scroll bars, the mouse wheel and
// resizing, and paints through T:
//
//   void DoPaint(HDC dc);   // the viewport origin is minus the scroll offset
//
// Scrolling moves child windows along and erases the uncovered background
// (WM_ERASEBKGND, whose default fills it with the class brush). T's map sees
// every message first, so T can handle WM_ERASEBKGND or WM_SIZE itself; a
// message T handles does not reach the scrolling (set `handled` false to
// share it).
#pragma once

#include <windows.h>

#include "window_impl.h"

namespace tk {

// The scrolling state and its message handling, apart from the window type.
class ScrollState {
public:
    void SetOffset(HWND hwnd, int x, int y, bool redraw);
    void SetSize(HWND hwnd, int cx, int cy, bool redraw, bool resetOffset);
    // WM_HSCROLL, WM_VSCROLL, WM_MOUSEWHEEL, WM_SIZE; false for others.
    bool Handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    POINT offset = {0, 0};
    SIZE total = {0, 0};
    SIZE line = {1, 1};
    SIZE page = {1, 1};
    SIZE client = {0, 0};
    int lineMinimum = 1;

private:
    int Clamp(int value, int totalSize, int clientSize) const;
    void UpdateBars(HWND hwnd, bool redraw) const;
    void ScrollTo(HWND hwnd, int x, int y);
    void OnScroll(HWND hwnd, int bar, int code);
    void OnWheel(HWND hwnd, int delta);

    int wheelRemainder_ = 0;  // wheel movement below one notch, kept for the next
};

template <typename T>
class CScrollWindowImpl : public CWindowImpl<T> {
public:
    // Moves the view so that (x, y) of the content is at the top left,
    // within the scrollable range.
    void SetScrollOffset(int x, int y, bool redraw = true) {
        m_scroll.SetOffset(this->m_hWnd, x, y, redraw);
    }
    // Sets the total size; the steps follow from it. With resetOffset the
    // view goes back to the top left, otherwise it stays where it is as far
    // as the new size allows.
    void SetScrollSize(int cx, int cy, bool redraw = true, bool resetOffset = true) {
        m_scroll.SetSize(this->m_hWnd, cx, cy, redraw, resetOffset);
    }
    // The line step's least size in pixels, used from the next
    // SetScrollSize on.
    void SetScrollLineMinimum(int pixels) { m_scroll.lineMinimum = pixels > 1 ? pixels : 1; }
    POINT GetScrollOffset() const { return m_scroll.offset; }
    SIZE GetScrollSize() const { return m_scroll.total; }
    SIZE GetScrollLine() const { return m_scroll.line; }
    SIZE GetScrollPage() const { return m_scroll.page; }

    bool ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                              LRESULT& result) override {
        if (CWindowImpl<T>::ProcessWindowMessage(hwnd, msg, wParam, lParam, result)) return true;
        if (msg == WM_PAINT) {
            Paint(reinterpret_cast<HDC>(wParam));
            result = 0;
            return true;
        }
        if (m_scroll.Handle(hwnd, msg, wParam, lParam)) {
            result = 0;
            return true;
        }
        return false;
    }

private:
    // WM_PAINT; a message with a device context in wParam (as some callers
    // send to have a window drawn into their context) paints into that one.
    void Paint(HDC given) {
        struct Painting {
            HWND hwnd;
            PAINTSTRUCT ps;
            HDC dc;
            explicit Painting(HWND h) : hwnd(h), ps(), dc(::BeginPaint(h, &ps)) {}
            ~Painting() { ::EndPaint(hwnd, &ps); }
        };
        if (given) {
            PaintInto(given);
        } else {
            Painting painting(this->m_hWnd);
            if (painting.dc) PaintInto(painting.dc);
        }
    }
    void PaintInto(HDC dc) {
        POINT old;
        ::SetViewportOrgEx(dc, -m_scroll.offset.x, -m_scroll.offset.y, &old);
        static_cast<T&>(*this).DoPaint(dc);
        ::SetViewportOrgEx(dc, old.x, old.y, nullptr);
    }

    ScrollState m_scroll;
};

}  // namespace tk
