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
// It shows nothing itself: the program's operations give an Outcome that
// the user-interface thread shows once the worker has ended
// (operations::OutcomeOperation).
#pragma once

#include <windows.h>

#include "outcome.h"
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

namespace operations {

// A progress operation whose work (Work, on the worker) gives an Outcome:
// Start runs it under the dialog, then shows the outcome, owned by owner.
class OutcomeOperation : public CProgressOperation {
public:
    // User-interface thread.
    void Start();

protected:
    explicit OutcomeOperation(HWND owner) : owner_(owner) {}
    virtual Outcome Work() = 0;

private:
    void Run() final { outcome_ = Work(); }

    HWND owner_;
    Outcome outcome_;
};

}  // namespace operations
