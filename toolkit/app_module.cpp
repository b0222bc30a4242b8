/*
 * Keeps the instance handle and a map from thread id to message loop behind one mutex, so a loop
 * registered by one thread can be found from another.
 */
#include "app_module.h"

namespace tk {

void CAppModule::Init(HINSTANCE instance) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_instance = instance;
}

void CAppModule::Term() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_loops.clear();
    m_instance = nullptr;
}

HINSTANCE CAppModule::GetModuleInstance() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_instance ? m_instance : ::GetModuleHandleA(nullptr);
}

bool CAppModule::AddMessageLoop(CMessageLoop* loop) {
    std::lock_guard<std::mutex> guard(m_lock);
    // emplace leaves an existing entry alone, so a second loop on the same thread is refused and
    // the first stays registered.
    return m_loops.emplace(::GetCurrentThreadId(), loop).second;
}

bool CAppModule::RemoveMessageLoop() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_loops.erase(::GetCurrentThreadId()) != 0;
}

CMessageLoop* CAppModule::GetMessageLoop(DWORD threadId) const {
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_loops.find(threadId);
    return it == m_loops.end() ? nullptr : it->second;
}

CAppModule& AppModule() {
    static CAppModule module;
    return module;
}

}  // namespace tk
