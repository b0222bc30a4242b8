// Runs a function under a structured-exception frame of our own, so that a
// plug-in that faults (a bad pointer, a division by zero, a stack overflow,
// a return to garbage) comes back here as a fault instead of ending the
// process unasked. The compiler has no __try for this target: the frame is
// put on FS:[0] by hand. The callee's own handlers run first; ours takes
// whatever they leave, unwinds the frames above it and jumps back.
#pragma once

#include <cstdint>

namespace host {

struct Fault {
    uint32_t code = 0;
    uint32_t address = 0;
};

// True when fn returned; false, with the fault filled in, when an exception
// ended it. After a fault the process's state (heap locks, the plug-in's
// own) may be broken: report and end.
bool RunGuarded(void (*fn)(void*), void* context, Fault* fault);

}  // namespace host
