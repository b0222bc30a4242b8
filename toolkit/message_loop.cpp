/*
 * Runs a thread's message loop, sharing it between filters, normal dispatch and idle work. Run
 * alternates between idle passes while the queue is empty and a blocking wait for the next
 * message. The doIdle flag links the two: handlers clear it by wanting no more time, and a
 * suitable message sets it again.
 */
#include "message_loop.h"

#include <algorithm>

namespace tk {

namespace {

template <typename T>
bool RemoveOne(std::vector<T*>& list, T* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return false;
    // Removes one entry only, so an object added twice must be removed twice.
    list.erase(it);
    return true;
}

// The system timer message that drives caret blinking and menu scrolling.
constexpr UINT kSystemTimer = 0x0118;

}  // namespace

void CMessageLoop::AddMessageFilter(CMessageFilter* filter) { m_filters.push_back(filter); }
bool CMessageLoop::RemoveMessageFilter(CMessageFilter* filter) {
    return RemoveOne(m_filters, filter);
}
void CMessageLoop::AddIdleHandler(CIdleHandler* handler) { m_idleHandlers.push_back(handler); }
bool CMessageLoop::RemoveIdleHandler(CIdleHandler* handler) {
    return RemoveOne(m_idleHandlers, handler);
}

int CMessageLoop::Run() {
    bool doIdle = true;
    MSG msg = {};
    for (;;) {
        // PM_NOREMOVE leaves the message in the queue for GetMessageA below.
        while (doIdle && !::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            doIdle = OnIdle();
        }
        BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
        if (got == -1) continue;
        if (!got) break;  // WM_QUIT
        if (!PreTranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
        // Also tested for messages a filter took, so a keystroke handled there still restarts idle
        // work.
        if (IsIdleMessage(msg)) doIdle = true;
    }
    return static_cast<int>(msg.wParam);
}

bool CMessageLoop::PreTranslateMessage(MSG* msg) {
    // By index from the end: a filter may remove itself (its window closed)
    // while it runs.
    for (size_t i = m_filters.size(); i-- > 0;) {
        // The list may have shrunk by more than one: if the last of three filters removes itself
        // and its neighbour, index 1 is skipped and index 0 still runs.
        if (i < m_filters.size()) {
            try {
                if (m_filters[i]->PreTranslateMessage(msg)) return true;
            } catch (...) {
            }
        }
    }
    return false;
}

bool CMessageLoop::OnIdle() {
    bool more = false;
    for (size_t i = 0; i < m_idleHandlers.size(); ++i) {
        try {
            // One handler wanting more time does not end the pass; the later ones still get their
            // turn.
            if (m_idleHandlers[i]->OnIdle()) more = true;
        } catch (...) {
        }
    }
    return more;
}

bool CMessageLoop::IsIdleMessage(const MSG& msg) {
    switch (msg.message) {
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE:
    case WM_PAINT:
    case kSystemTimer:
        return false;
    default:
        return true;
    }
}

}  // namespace tk
