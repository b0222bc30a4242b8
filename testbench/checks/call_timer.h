// The one clock of the speed measurement: the performance counter, read
// just before and just after the plug-in calls being timed. Kept in one
// place so that the timing can move to wherever the calls run.
#pragma once

#include <windows.h>

#include <cstdint>

namespace checks {

class CallTimer {
public:
    // Reads the frequency once.
    CallTimer();
    // Starts a span now.
    void Start();
    // Seconds since the span started; the next span starts here.
    double Lap();

private:
    int64_t frequency_ = 1;
    int64_t start_ = 0;
};

}  // namespace checks
