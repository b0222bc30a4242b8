// Which vector instructions the codec's arithmetic uses: SSE2 on every
// processor it runs on, AVX2 where the processor and the system have it.
// Both give the same results to the bit; the choice is only speed.
#pragma once

namespace pixlode {

enum class SimdLevel { kSse2, kAvx2 };

// The best level this processor and system can run.
SimdLevel DetectedSimd();

// The level the codec uses now: the detected one, unless a lower one was
// asked for (the tests compare the paths on one machine).
SimdLevel ActiveSimd();

// Caps the level at most (kAvx2: no cap). Affects calls that start later.
void LimitSimd(SimdLevel most);

}  // namespace pixlode
