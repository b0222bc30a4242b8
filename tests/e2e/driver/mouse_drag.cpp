#include "mouse_drag.h"

#include "remote_windows.h"

namespace e2e {

namespace {

// Steps of the way from start to end; the drag loop sees each of them.
constexpr int kSteps = 12;
constexpr DWORD kStepPause = 30;
constexpr int kStartSteps = 3;
constexpr int kStartStep = 4;  // pixels
// Longer than the system's double-click time of 500 ms.
constexpr DWORD kSinceLastDrag = 650;

ULONGLONG g_lastDragEnd = 0;

bool Buttons(DWORD flags) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;  // no move: the buttons act where the pointer is
    return SendInput(1, &input, sizeof input) == 1;
}

bool Key(WORD key, DWORD flags) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(key, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = flags;
    return SendInput(1, &input, sizeof input) == 1;
}

// Moves the pointer there and waits until the system reports it there for
// a while (a late report of the X pointer can put it back).
bool SettleAt(POINT point) {
    return WaitUntil([&] {
        if (!MovePointer(point)) return false;
        for (int look = 0; look < 5; ++look) {
            Sleep(30);
            POINT now{};
            if (!GetCursorPos(&now) || now.x != point.x || now.y != point.y) return false;
        }
        return true;
    });
}

}  // namespace

bool DragWithMouse(HWND source, POINT from, HWND target, POINT to, DragEnd end) {
    if (!ClientToScreen(source, &from) || !ClientToScreen(target, &to)) return false;
    if (!BringToFront(GetAncestor(source, GA_ROOT))) return false;
    const ULONGLONG since = GetTickCount64() - g_lastDragEnd;
    if (g_lastDragEnd && since < kSinceLastDrag) Sleep(static_cast<DWORD>(kSinceLastDrag - since));
    if (!SettleAt(from)) return false;

    bool sent = Buttons(MOUSEEVENTF_LEFTDOWN);
    // First a few pixels along the start, past the system's drag distance:
    // a source that watches the pointer only while it is over its own
    // window (Wine's list view does) takes that for the start of a drag.
    for (int step = 1; sent && step <= kStartSteps; ++step) {
        Sleep(kStepPause);
        sent = MovePointer({from.x + step * kStartStep, from.y});
    }
    from.x += kStartSteps * kStartStep;
    for (int step = 1; sent && step <= kSteps; ++step) {
        Sleep(kStepPause);
        POINT at{from.x + (to.x - from.x) * step / kSteps, from.y + (to.y - from.y) * step / kSteps};
        sent = MovePointer(at);
    }
    // A last pause over the target, which the drag loop needs to take it
    // for the window under the pointer.
    Sleep(kStepPause * 3);
    switch (end) {
    case DragEnd::kDrop:
        break;
    case DragEnd::kEscape:
        sent = sent && Key(VK_ESCAPE, 0) && Key(VK_ESCAPE, KEYEVENTF_KEYUP);
        Sleep(kStepPause * 3);
        break;
    case DragEnd::kRightButton:
        sent = sent && Buttons(MOUSEEVENTF_RIGHTDOWN);
        Sleep(kStepPause * 3);
        break;
    }
    // The buttons always come up, so that no later case starts with one
    // held down.
    bool released = Buttons(MOUSEEVENTF_LEFTUP);
    if (end == DragEnd::kRightButton) released = Buttons(MOUSEEVENTF_RIGHTUP) && released;
    g_lastDragEnd = GetTickCount64();
    return sent && released;
}

}  // namespace e2e
