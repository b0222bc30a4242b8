// CWaitCursor: the hourglass while a long call runs on the user-interface
// thread; the previous cursor comes back when it goes out of scope. The
// next mouse move over a window restores that window's class cursor anyway.
#pragma once

#include <windows.h>

namespace tk {

class CWaitCursor {
public:
    CWaitCursor() : m_previous(::SetCursor(::LoadCursorA(nullptr, IDC_WAIT))) {}
    ~CWaitCursor() { ::SetCursor(m_previous); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;

private:
    HCURSOR m_previous;
};

}  // namespace tk
