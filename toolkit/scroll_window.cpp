#include "scroll_window.h"

#include <algorithm>

namespace tk {

namespace {

// A total of 50 with divisor 100 would give 0 and a step that never moves, hence the minimum of 1.
int Step(int totalSize, int divisor) { return std::max(totalSize / divisor, 1); }

}  // namespace

// The largest offset puts the content's far edge at the client's edge: total 500 and client 200
// allow 0 to 300. Content that fits allows only 0.
int ScrollState::Clamp(int value, int totalSize, int clientSize) const {
    return std::clamp(value, 0, std::max(totalSize - clientSize, 0));
}

void ScrollState::SetOffset(HWND hwnd, int x, int y, bool redraw) {
    offset.x = Clamp(x, total.cx, client.cx);
    offset.y = Clamp(y, total.cy, client.cy);
    ::SetScrollPos(hwnd, SB_HORZ, offset.x, redraw);
    ::SetScrollPos(hwnd, SB_VERT, offset.y, redraw);
    if (redraw) ::InvalidateRect(hwnd, nullptr, TRUE);
}

void ScrollState::SetSize(HWND hwnd, int cx, int cy, bool redraw, bool resetOffset) {
    RECT rect;
    if (::GetClientRect(hwnd, &rect)) client = {rect.right, rect.bottom};
    total = {cx, cy};
    line = {std::max(Step(cx, 100), lineMinimum), std::max(Step(cy, 100), lineMinimum)};
    page = {Step(cx, 10), Step(cy, 10)};
    if (resetOffset) {
        offset = {0, 0};
    } else {
        offset = {Clamp(offset.x, total.cx, client.cx), Clamp(offset.y, total.cy, client.cy)};
    }
    UpdateBars(hwnd, redraw);
    if (redraw) ::InvalidateRect(hwnd, nullptr, TRUE);
}

void ScrollState::UpdateBars(HWND hwnd, bool redraw) const {
    // A page as large as the range hides the bar. Showing or hiding a bar
    // changes the client size, which comes back here through WM_SIZE.
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_PAGE | SIF_RANGE | SIF_POS;
    // The range includes both ends, so the bar's last position is nMax - nPage + 1. Total 500 and
    // client 200 give 499 - 200 + 1 = 300, the same limit as Clamp.
    info.nMax = total.cx - 1;
    info.nPage = static_cast<UINT>(std::max(client.cx, 0L));
    info.nPos = offset.x;
    ::SetScrollInfo(hwnd, SB_HORZ, &info, redraw);
    info.nMax = total.cy - 1;
    info.nPage = static_cast<UINT>(std::max(client.cy, 0L));
    info.nPos = offset.y;
    ::SetScrollInfo(hwnd, SB_VERT, &info, redraw);
}

void ScrollState::ScrollTo(HWND hwnd, int x, int y) {
    x = Clamp(x, total.cx, client.cx);
    y = Clamp(y, total.cy, client.cy);
    // The content moves opposite to the offset: going from 0 to 30 gives dx = -30, a shift to the
    // left.
    int dx = offset.x - x;
    int dy = offset.y - y;
    if (dx == 0 && dy == 0) return;
    offset = {x, y};
    ::ScrollWindowEx(hwnd, dx, dy, nullptr, nullptr, nullptr, nullptr,
                     SW_INVALIDATE | SW_ERASE | SW_SCROLLCHILDREN);
    if (dx) ::SetScrollPos(hwnd, SB_HORZ, offset.x, TRUE);
    if (dy) ::SetScrollPos(hwnd, SB_VERT, offset.y, TRUE);
}

void ScrollState::OnScroll(HWND hwnd, int bar, int code) {
    bool horizontal = bar == SB_HORZ;
    int current = horizontal ? offset.x : offset.y;
    int lineStep = horizontal ? line.cx : line.cy;
    int pageStep = horizontal ? page.cx : page.cy;
    // Negative when the content is smaller than the client; ScrollTo turns that into 0.
    int last = horizontal ? total.cx - client.cx : total.cy - client.cy;
    int target = current;
    switch (code) {
    case SB_TOP: target = 0; break;
    case SB_BOTTOM: target = last; break;
    case SB_LINEUP: target = current - lineStep; break;
    case SB_LINEDOWN: target = current + lineStep; break;
    case SB_PAGEUP: target = current - pageStep; break;
    case SB_PAGEDOWN: target = current + pageStep; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        // The message carries only 16 bits of the position; the bar has all 32.
        SCROLLINFO info = {};
        info.cbSize = sizeof info;
        info.fMask = SIF_TRACKPOS;
        // If the query fails, target is still the current offset and nothing moves.
        if (::GetScrollInfo(hwnd, bar, &info)) target = info.nTrackPos;
        break;
    }
    default:
        return;  // SB_ENDSCROLL
    }
    if (horizontal) {
        ScrollTo(hwnd, target, offset.y);
    } else {
        ScrollTo(hwnd, offset.x, target);
    }
}

void ScrollState::OnWheel(HWND hwnd, int delta) {
    // Fine-grained wheels send parts of a notch. Three deltas of 50 add up to 150: one notch of
    // 120 is used and 30 stays. The remainder keeps its sign, so turning back cancels it first.
    wheelRemainder_ += delta;
    int notches = wheelRemainder_ / WHEEL_DELTA;
    wheelRemainder_ %= WHEEL_DELTA;
    if (notches == 0) return;
    // Stays 3 if the setting can't be read.
    UINT lines = 3;
    ::SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    // The wheel scrolls vertically, or horizontally when only that way is
    // there anything to scroll. Turning it away from the user moves down.
    bool vertical = total.cy > client.cy || total.cx <= client.cx;
    int lineStep = vertical ? line.cy : line.cx;
    int pageStep = vertical ? page.cy : page.cx;
    // With a line step of 10, 3 lines and one notch forward, amount is 30 and the offset drops by
    // 30.
    int amount = lines == WHEEL_PAGESCROLL ? pageStep * notches
                                           : lineStep * static_cast<int>(lines) * notches;
    if (vertical) {
        ScrollTo(hwnd, offset.x, offset.y - amount);
    } else {
        ScrollTo(hwnd, offset.x - amount, offset.y);
    }
}

bool ScrollState::Handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_HSCROLL:
    case WM_VSCROLL:
        // Only the window's own bars; a scroll bar control is not ours.
        if (lParam) return false;
        OnScroll(hwnd, msg == WM_HSCROLL ? SB_HORZ : SB_VERT, LOWORD(wParam));
        return true;
    case WM_MOUSEWHEEL:
        OnWheel(hwnd, GET_WHEEL_DELTA_WPARAM(wParam));
        return true;
    case WM_SIZE:
        // A minimised window reports no client area; skipping it keeps the last real size and the
        // offset.
        if (wParam == SIZE_MINIMIZED) return true;
        // Stored first, because ScrollTo clamps against it. With total 500 and offset 300, growing
        // from 200 to 260 lowers the limit to 240, and the content shifts by 60.
        client = {LOWORD(lParam), HIWORD(lParam)};
        ScrollTo(hwnd, offset.x, offset.y);  // back into range when it grew
        UpdateBars(hwnd, true);
        return true;
    default:
        return false;
    }
}

}  // namespace tk
