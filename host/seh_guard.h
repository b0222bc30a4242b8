// Runs a function under a structured-exception handler of our own, so that
// a plug-in that faults (a bad pointer, a division by zero, a stack
// overflow, a return to garbage) comes back here as a fault instead of
// ending the process unasked. The compiler has no __try for these targets,
// so each width has its own mechanism (seh_guard.cpp): on x86 a frame put
// on FS:[0] by hand; on x64, whose exceptions are dispatched from unwind
// tables, a call thunk whose table entry names our handler. Either way the
// callee's own handlers run first; ours takes whatever they leave and
// jumps back.
#pragma once

#include <cstdint>

namespace host {

struct Fault {
    uint32_t code = 0;
    uint64_t address = 0;
};

// True when fn returned; false, with the fault filled in, when an exception
// ended it. After a fault the process's state (heap locks, the plug-in's
// own) may be broken: report and end.
bool RunGuarded(void (*fn)(void*), void* context, Fault* fault);

}  // namespace host
