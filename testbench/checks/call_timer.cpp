// The performance counter around the timed plug-in calls.
#include "call_timer.h"

namespace checks {
namespace {

// Measures spans in seconds: Start stores a counter tick, and Lap divides the ticks since then by
// the frequency.
int64_t Now() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

}  // namespace

CallTimer::CallTimer() {
    LARGE_INTEGER frequency;
    // If the query fails the divisor stays 1, so Lap cannot divide by zero.
    if (QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0) frequency_ = frequency.QuadPart;
}

void CallTimer::Start() { start_ = Now(); }

double CallTimer::Lap() {
    const int64_t stop = Now();
    const double seconds = static_cast<double>(stop - start_) / static_cast<double>(frequency_);
    start_ = stop;
    return seconds;
}

}  // namespace checks
