// The worker thread under the modal progress dialog, and the wait for it.
#include "progress_operation.h"

#include "message_box.h"
#include "plugin_host.h"

bool CProgressOperation::Execute() {
    HANDLE thread = ::CreateThread(nullptr, 0, &CProgressOperation::ProgressThreadProc, this, 0, nullptr);
    if (!thread) return false;
    // Returns at once when the dialog cannot be created; the worker then
    // runs on without one and the wait below still joins it.
    m_dialog.DoModal(::GetActiveWindow());
    JoinWorker(thread);
    ::CloseHandle(thread);
    return true;
}

bool CProgressOperation::Step(const char* text, int n) { return m_dialog.Step(text, n); }

DWORD WINAPI CProgressOperation::ProgressThreadProc(void* param) {
    auto* self = static_cast<CProgressOperation*>(param);
    try {
        // "中止" also stops a plug-in call that is running: one that does
        // not return soon after is ended with its host.
        core::ScopedPluginCancelFlag cancel(self->m_dialog.CancelFlag());
        self->Run();
    } catch (...) {
        // Nothing may leave a thread's entry; the work is over either way.
    }
    // Unless cancelled, the bar shows full at the end.
    self->m_dialog.Step(nullptr, 1);
    self->m_dialog.RequestEnd();
    return 0;
}

void CProgressOperation::JoinWorker(HANDLE thread) {
    for (;;) {
        // Messages that the worker sends to this thread's windows (a list
        // view read, a box owned by one of them) are served while waiting,
        // so that the worker can reach its end.
        DWORD start = ::GetTickCount();
        DWORD waited = 0;
        bool ended = false;
        while (waited < m_workerWaitMs) {
            DWORD result = ::MsgWaitForMultipleObjects(1, &thread, FALSE, m_workerWaitMs - waited, QS_SENDMESSAGE);
            if (result == WAIT_OBJECT_0) {
                ended = true;
                break;
            }
            if (result == WAIT_OBJECT_0 + 1) {
                MSG msg;
                ::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
            } else if (result != WAIT_TIMEOUT) {
                break;
            }
            waited = ::GetTickCount() - start;
        }
        if (ended || ::WaitForSingleObject(thread, 0) == WAIT_OBJECT_0) return;
        int answer = core::ShowMessageBox(nullptr,
                                          "処理が終了できません。\n強制終了する場合は[キャンセル]を選択してください。",
                                          "エラー", MB_RETRYCANCEL);
        if (answer != IDRETRY) {
            ::TerminateThread(thread, 0);
            return;
        }
    }
}

namespace operations {

void OutcomeOperation::Start() {
    if (Execute()) ShowOutcome(owner_, outcome_);
}

}  // namespace operations
