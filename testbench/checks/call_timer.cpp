// The performance counter around what the speed measurement does itself.
#include "call_timer.h"

#include "performance_clock.h"

namespace checks {

void CallTimer::Start() { start_ = base::PerformanceTicks(); }

double CallTimer::Lap() {
    const int64_t stop = base::PerformanceTicks();
    const double seconds = base::TicksToSeconds(stop - start_);
    start_ = stop;
    return seconds;
}

}  // namespace checks
