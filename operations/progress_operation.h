// A long operation: Run does the work on a worker thread while the
// user-interface thread shows the progress dialog modally. A command
// handler builds the operation on its stack, calls Execute, and destroys it
// when Execute returns; by then the worker has ended.
//
//   class CMyProgress : public CProgressOperation {
//       void Run() override { for (...) { if (!Step(name, -1)) return; ... } }
//   };
//   CMyProgress(...).Execute();
//
// Run must not let an exception out (the thread entry stops any that does).
// Its message boxes go through core::ShowMessageBox, owned by the list page
// or by no window.
#pragma once

#include <windows.h>

#include "progress.h"
#include "progress_dlg.h"

class CProgressOperation : public operations::Progress {
public:
    CProgressOperation() = default;
    CProgressOperation(const CProgressOperation&) = delete;
    CProgressOperation& operator=(const CProgressOperation&) = delete;
    virtual ~CProgressOperation() = default;

    // User-interface thread. Runs the operation to its end; false only when
    // the worker thread could not be created (nothing is shown then).
    bool Execute();
    // Worker thread; see operations::Progress.
    bool Step(const char* text, int n) override;

protected:
    virtual void Run() = 0;

    CProgressDlg m_dialog;
    // How long Execute waits for a worker that has not ended when the
    // dialog has closed, each time before it asks whether to end it by force.
    DWORD m_workerWaitMs = 5000;

private:
    static DWORD WINAPI ProgressThreadProc(void* self);
    // Waits for the worker, asking "Retry/Cancel" each time a wait runs out.
    void JoinWorker(HANDLE thread);
};
