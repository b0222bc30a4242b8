// The program under test as a process of its own: started by the test,
// waited for, and ended the way a person ends it. Only the process this
// object started is ever terminated, through its own handle.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "remote_windows.h"
#include "unique_handle.h"

namespace e2e {

class ProgramProcess {
public:
    ProgramProcess() = default;
    // A program still running at this point is terminated.
    ~ProgramProcess();
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    // Starts `program` in `currentDirectory`, shown normally; does not wait.
    // Each argument is quoted as Explorer quotes "%1" (a drive's root as
    // "D:\" too). The program gets no standard handles, as when Explorer
    // starts it, but standardError when one is given, as a script that
    // redirects it gives it.
    bool Start(const std::string& program, const std::string& currentDirectory,
               const std::vector<std::wstring>& arguments = {}, HANDLE standardError = nullptr);

    DWORD Id() const { return id_; }
    HANDLE Handle() const { return process_.get(); }
    bool IsRunning() const;

    // The main window once it is visible and the program waits for input;
    // null when the time is up or the program ended first.
    HWND WaitForMainWindow(DWORD timeout = kDefaultTimeout);

    // The exit code once the program has ended; nothing when the time is up.
    // Messages that the program sends to windows of the waiting thread
    // meanwhile are answered (at exit it sends every image view its close,
    // other programs' views too).
    std::optional<DWORD> WaitForExit(DWORD timeout = kDefaultTimeout);

    // The last resort of a test that could not end the program otherwise.
    void Terminate();

private:
    base::UniqueKernelHandle process_;
    DWORD id_ = 0;
};

// A visible top-level property sheet of the process (a dialog-class window
// with a tab control), or null. The program's message boxes and dialogs
// are of the same window class, but carry no tab control.
HWND FindMainWindow(DWORD processId);

}  // namespace e2e
