#include "process.h"

#include <vector>

#include "test_support.h"

namespace e2e {

ProgramProcess::~ProgramProcess() { Terminate(); }

bool ProgramProcess::Start(const std::string& program, const std::string& currentDirectory,
                           const std::vector<std::wstring>& arguments, HANDLE standardError) {
    Terminate();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // No standard handles but the one given, as for a program that
    // Explorer starts: this process's own would be inherited otherwise.
    startup.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
    startup.wShowWindow = SW_SHOWNORMAL;
    startup.hStdError = standardError;
    PROCESS_INFORMATION started{};
    const std::wstring programPath = testing_support::Wide(program);
    std::wstring commandLine = L"\"" + programPath + L"\"";
    for (const std::wstring& argument : arguments) commandLine += L" \"" + argument + L"\"";
    // CreateProcess may write into the command line, so it gets a copy.
    std::vector<wchar_t> writable(commandLine.begin(), commandLine.end());
    writable.push_back(L'\0');
    const std::wstring directory = testing_support::Wide(currentDirectory);
    if (!CreateProcessW(programPath.c_str(), writable.data(), nullptr, nullptr, standardError != nullptr, 0, nullptr,
                        currentDirectory.empty() ? nullptr : directory.c_str(), &startup, &started))
        return false;
    CloseHandle(started.hThread);
    process_.reset(started.hProcess);
    id_ = started.dwProcessId;
    return true;
}

bool ProgramProcess::IsRunning() const {
    return process_ && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT;
}

HWND ProgramProcess::WaitForMainWindow(DWORD timeout) {
    if (!process_) return nullptr;
    // WaitForInputIdle returns as soon as the program's thread first waits
    // for input, which may be before the sheet exists (a message box at
    // start-up waits for input too); so the window is polled for as well.
    const ULONGLONG start = GetTickCount64();
    WaitForInputIdle(process_.get(), timeout);
    HWND main = nullptr;
    auto left = [&] {
        const ULONGLONG spent = GetTickCount64() - start;
        return spent >= timeout ? DWORD{0} : static_cast<DWORD>(timeout - spent);
    };
    WaitUntil(
        [&] {
            main = FindMainWindow(id_);
            return main != nullptr || !IsRunning();
        },
        left());
    if (!main || !Synchronize(main, left())) return nullptr;
    return main;
}

std::optional<DWORD> ProgramProcess::WaitForExit(DWORD timeout) {
    if (!process_) return std::nullopt;
    const ULONGLONG start = GetTickCount64();
    for (;;) {
        const ULONGLONG spent = GetTickCount64() - start;
        if (spent >= timeout) return std::nullopt;
        HANDLE process = process_.get();
        const DWORD woke =
            MsgWaitForMultipleObjects(1, &process, FALSE, static_cast<DWORD>(timeout - spent), QS_SENDMESSAGE);
        if (woke == WAIT_OBJECT_0) break;
        if (woke != WAIT_OBJECT_0 + 1) return std::nullopt;
        // Peeking delivers the sent messages; none is taken from the queue.
        MSG message;
        PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    DWORD code = 0;
    if (!GetExitCodeProcess(process_.get(), &code)) return std::nullopt;
    return code;
}

void ProgramProcess::Terminate() {
    if (IsRunning()) {
        TerminateProcess(process_.get(), 1);
        WaitForSingleObject(process_.get(), kDefaultTimeout);
    }
}

HWND FindMainWindow(DWORD processId) {
    for (HWND window : TopLevelWindowsOf(processId)) {
        if (IsWindowVisible(window) && ClassNameOf(window) == "#32770" &&
            FindWindowExA(window, nullptr, "SysTabControl32", nullptr))
            return window;
    }
    return nullptr;
}

}  // namespace e2e
