// tarnwick-host.exe: the process in which the program's plug-ins run, so
// that one that crashes or hangs takes only this process with it. Started by
// the program with the values of the handles it inherits (the control
// block, the two events, the program's process, which it may only wait
// on); ends when the program does, also in the middle of a call.
#include <windows.h>

#include <ole2.h>

#include <cstdlib>
#include <string>

#include "dll_search.h"
#include "request_loop.h"
#include "shared_channel.h"

namespace {

// The program may end without a word (killed, crashed): the host goes too,
// whatever a plug-in is doing on the main thread. And the main thread may
// end in a plug-in's call without returning (the plug-in ended it, or a
// stack overflow left the system no room to report it): the call ends as
// a crash, not at the time limit.
HANDLE g_program = nullptr;
HANDLE g_mainThread = nullptr;

DWORD WINAPI WatchProgram(void*) {
    HANDLE watched[] = {g_program, g_mainThread};
    if (WaitForMultipleObjects(g_mainThread ? 2 : 1, watched, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
        host::EndAfterServingThread();
    }
    TerminateProcess(GetCurrentProcess(), 0);
    return 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    // No box of the system's for a plug-in that fails to load, and no DLLs
    // from whatever folder is current.
    binding::HardenDllSearchPath();
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX | SEM_NOGPFAULTERRORBOX);

    HANDLE handles[4] = {};
    const char* at = commandLine ? commandLine : "";
    for (HANDLE& handle : handles) {
        char* end = nullptr;
        handle = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(std::strtoul(at, &end, 16)));
        if (end == at || !handle) return 1;
        at = end;
    }
    const HANDLE program = handles[3];
    g_program = program;
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &g_mainThread, SYNCHRONIZE, FALSE,
                    0);
    HANDLE watcher = CreateThread(nullptr, 0, WatchProgram, nullptr, 0, nullptr);
    hostlink::SharedChannel channel;
    if (!watcher || !channel.Open(handles[0], handles[1], handles[2])) return 1;
    CloseHandle(watcher);

    // Plug-ins run on a single-threaded apartment, as they do in the
    // program's own user-interface thread.
    OleInitialize(nullptr);
    host::RequestLoop loop(channel);
    int code = loop.Run(program);
    // Plug-ins are not unloaded one by one: the process goes with them.
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(code));
    return code;
}
