// CAppModule: the process's instance handle, which the layer uses for
// window classes, dialog templates and property pages, and the message loop
// of each user-interface thread, so that a window can register itself as a
// filter or idle handler of the loop that serves it.
#pragma once

#include <windows.h>

#include <map>
#include <mutex>

#include "message_loop.h"

namespace tk {

class CAppModule {
public:
    // Before any window of the layer is created; instance is the module
    // whose resources hold the templates (the program's WinMain instance).
    void Init(HINSTANCE instance);
    void Term();

    // The instance given to Init, or the program's own before Init.
    HINSTANCE GetModuleInstance() const;
    HINSTANCE GetResourceInstance() const { return GetModuleInstance(); }

    // For the calling thread; one loop per thread (false when the thread
    // already has one). The loop is not owned.
    bool AddMessageLoop(CMessageLoop* loop);
    bool RemoveMessageLoop();
    // The loop of a thread, or null.
    CMessageLoop* GetMessageLoop(DWORD threadId = ::GetCurrentThreadId()) const;

private:
    HINSTANCE m_instance = nullptr;
    mutable std::mutex m_lock;  // loops may be looked up from any thread
    std::map<DWORD, CMessageLoop*> m_loops;
};

// The one module of the process.
CAppModule& AppModule();

}  // namespace tk
