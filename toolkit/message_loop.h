// The message loop of a user-interface thread, with message filters (a
// modeless dialog or a property sheet that needs its keyboard navigation, a
// window with accelerators) and idle handlers.
#pragma once

#include <windows.h>

#include <vector>

namespace tk {

class CMessageFilter {
public:
    // True when the message has been dealt with: it is then neither
    // translated nor dispatched, and no further filter sees it.
    virtual bool PreTranslateMessage(MSG* msg) = 0;

protected:
    ~CMessageFilter() = default;
};

class CIdleHandler {
public:
    // Called when the queue has run empty. True asks for another call while
    // the queue stays empty; false waits for the next message.
    virtual bool OnIdle() = 0;

protected:
    ~CIdleHandler() = default;
};

class CMessageLoop {
public:
    // Filters and handlers are not owned; remove them before they go.
    void AddMessageFilter(CMessageFilter* filter);
    bool RemoveMessageFilter(CMessageFilter* filter);
    void AddIdleHandler(CIdleHandler* handler);
    bool RemoveIdleHandler(CIdleHandler* handler);

    // Runs until WM_QUIT and returns its wParam (the exit code). While the
    // queue is empty the idle handlers run; each message is offered to the
    // filters, the one added last first; one that none takes is translated
    // and dispatched. An error from GetMessage (an invalid window filter,
    // say) is ignored and the loop goes on. Any message but the frequent ones
    // (mouse moves, WM_PAINT, the system timer 0x0118) lets idle processing
    // run again. A filter or idle handler that throws counts as one that did
    // not deal with the message, or wants no more idle time.
    int Run();

    // The filter pass alone, for a loop of one's own.
    bool PreTranslateMessage(MSG* msg);

private:
    static bool IsIdleMessage(const MSG& msg);
    // One pass over the idle handlers; true when any wants another.
    bool OnIdle();

    std::vector<CMessageFilter*> m_filters;
    std::vector<CIdleHandler*> m_idleHandlers;
};

}  // namespace tk
