// The process's working set, now and at its peak, in MiB, for benchmarks
// that print what a run cost in memory. Link psapi.
#pragma once

#include <windows.h>
#include <psapi.h>

namespace bench {

struct WorkingSet {
    double currentMiB = 0;
    double peakMiB = 0;
};

inline WorkingSet ReadWorkingSet() {
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    WorkingSet set;
    if (GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) {
        set.currentMiB = static_cast<double>(counters.WorkingSetSize) / (1 << 20);
        set.peakMiB = static_cast<double>(counters.PeakWorkingSetSize) / (1 << 20);
    }
    return set;
}

}  // namespace bench
