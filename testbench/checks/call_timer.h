// The speed measurement's clock for what it does itself (freeing what the
// calls returned): the performance counter, read just before and just
// after. The plug-in calls are timed where they run (LastPluginCallSeconds
// in plugin_calls.h).
#pragma once

#include <cstdint>

namespace checks {

class CallTimer {
public:
    // Starts a span now.
    void Start();
    // Seconds since the span started; the next span starts here.
    double Lap();

private:
    int64_t start_ = 0;
};

}  // namespace checks
