// Entry time stamps as file times.
#include "file_times.h"

namespace operations {
namespace {

// 100-nanosecond intervals between 1601-01-01 and 1970-01-01.
constexpr uint64_t kUnixEpochAsFileTime = 116444736000000000ull;

}  // namespace

FILETIME FileTimeFromTimestamp(uint32_t timestamp) {
    // Widened before multiplying, as 32 bits would overflow after 429 seconds. One second is
    // 10,000,000 intervals, so timestamp 1 gives 116444736010000000.
    uint64_t ticks = kUnixEpochAsFileTime + static_cast<uint64_t>(timestamp) * 10000000ull;
    FILETIME time;
    time.dwLowDateTime = static_cast<DWORD>(ticks);
    time.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return time;
}

bool SetFileTimesFromTimestamp(HANDLE file, uint32_t timestamp) {
    // Zero counts as success, so a caller need not treat entries without a time specially.
    if (timestamp == 0) return true;
    FILETIME time = FileTimeFromTimestamp(timestamp);
    return SetFileTime(file, &time, nullptr, &time) != FALSE;
}

}  // namespace operations
