// An entry's time stamp (seconds since 1970-01-01 00:00 UTC, 0 for none)
// as the creation and last-write times of the file written for it.
#pragma once

#include <windows.h>

#include <cstdint>

namespace operations {

FILETIME FileTimeFromTimestamp(uint32_t timestamp);

// Sets the creation and last-write times (the last-access time is left
// alone); a time stamp of 0 changes nothing. False when the system refuses.
bool SetFileTimesFromTimestamp(HANDLE file, uint32_t timestamp);

}  // namespace operations
