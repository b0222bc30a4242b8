// What the benchmarks that drive the real list page share: the page on a
// sheet as the main window holds it, a clock, and a message pump.
#pragma once

#include <windows.h>

#include "performance_clock.h"
#include "prop_list.h"
#include "property_sheet.h"

namespace bench {

class BenchSheet : public tk::CPropertySheetImpl<BenchSheet> {
public:
    explicit BenchSheet(core::AppContext* context) : page(context) { AddPage(page); }
    static tk::MessageMap<BenchSheet> GetMessageMap() { return {}; }

    CPropList page;
};

// Seconds from the performance counter.
inline double Seconds() { return base::TicksToSeconds(base::PerformanceTicks()); }

// Handles the messages waiting for this thread's windows.
inline void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

}  // namespace bench
