// tarnwick-host.exe: the process in which the program's plug-ins run, so
// that one that crashes or hangs takes only this process with it. Started by
// the program with the name of the shared objects and its own process id;
// ends when the program does.
#include <windows.h>

#include <ole2.h>

#include <cstdlib>
#include <string>

#include "dll_search.h"
#include "request_loop.h"
#include "shared_channel.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    // No box of the system's for a plug-in that fails to load, and no DLLs
    // from whatever folder is current.
    core::HardenDllSearchPath();
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX | SEM_NOGPFAULTERRORBOX);

    std::string arguments = commandLine ? commandLine : "";
    size_t space = arguments.find(' ');
    if (space == std::string::npos) return 1;
    std::string baseName = arguments.substr(0, space);
    DWORD programId = std::strtoul(arguments.c_str() + space + 1, nullptr, 10);

    hostlink::UniqueKernelHandle program(OpenProcess(SYNCHRONIZE, FALSE, programId));
    hostlink::SharedChannel channel;
    if (!program || !channel.Open(baseName)) return 1;

    // Plug-ins run on a single-threaded apartment, as they do in the
    // program's own user-interface thread.
    OleInitialize(nullptr);
    host::RequestLoop loop(channel);
    int code = loop.Run(program.get());
    // Plug-ins are not unloaded one by one: the process goes with them.
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(code));
    return code;
}
