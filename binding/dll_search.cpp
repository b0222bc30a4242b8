#include "dll_search.h"

#include <windows.h>

namespace binding {

void HardenDllSearchPath() {
    // The default directories are the program's folder and the system
    // folders; SetDllDirectory("") alone does not keep the current directory
    // out everywhere (Wine, for one, still looks there).
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    SetDllDirectoryA("");
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

}  // namespace binding
