// The performance counter, the clock every measured span of the program
// and its plug-in host reads. Both processes read the same counter, so a
// span counted in the host means the same in the program.
#pragma once

#include <windows.h>

#include <cstdint>

namespace base {

inline int64_t PerformanceTicks() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

inline double TicksToSeconds(int64_t ticks) {
    static const double frequency = [] {
        LARGE_INTEGER f;
        return QueryPerformanceFrequency(&f) && f.QuadPart > 0 ? static_cast<double>(f.QuadPart) : 1.0;
    }();
    return static_cast<double>(ticks) / frequency;
}

}  // namespace base
