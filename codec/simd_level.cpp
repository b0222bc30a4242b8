/*
 * Keeps a process-wide cap beside a detection that runs once and is cached; the level in use is
 * the lower of the two.
 */
#include "simd_level.h"

#include <atomic>

namespace pixlode {
namespace {

std::atomic<SimdLevel> limit{SimdLevel::kAvx2};

}  // namespace

SimdLevel DetectedSimd() {
    // GCC's check includes the system's saving of the wide registers.
    static const SimdLevel detected = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") ? SimdLevel::kAvx2 : SimdLevel::kSse2;
    }();
    return detected;
}

SimdLevel ActiveSimd() {
    const SimdLevel most = limit.load(std::memory_order_relaxed);
    const SimdLevel detected = DetectedSimd();
    // The comparison relies on SimdLevel listing its levels from lowest to highest.
    return static_cast<int>(most) < static_cast<int>(detected) ? most : detected;
}

void LimitSimd(SimdLevel most) { limit.store(most, std::memory_order_relaxed); }

}  // namespace pixlode
