// The current directory of another process, read from its memory: the
// process parameters block that its process environment block points at
// holds it, and the system (Wine too) keeps it there as the process moves
// it. Only the 32-bit layout is known here, the one the program runs with.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace e2e {

// In code page 932, with the trailing backslash the system keeps; nothing
// when it cannot be read. The handle needs PROCESS_QUERY_INFORMATION and
// PROCESS_VM_READ, which the handle of a process we started has.
std::optional<std::string> CurrentDirectoryOf(HANDLE process);

}  // namespace e2e
