#include "entry_text.h"

#include <cstdio>
#include <cstring>

#include "mbcs.h"

namespace browser {

void CopyCellText(std::string_view text, char* buffer, size_t size) {
    if (size == 0) return;
    text = core::CutAtCharBoundary(text, size - 1);
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
}

void FormatSize(char* text, uint32_t low, uint32_t high) {
    if (high != 0 || low >= (1u << 30)) {
        std::snprintf(text, 32, "%u.%u GB", high * 4 + (low >> 30), (low >> 20) & 1023);
    } else if (low >= (1u << 20)) {
        std::snprintf(text, 32, "%u.%u MB", low >> 20, (low >> 10) & 1023);
    } else {
        std::snprintf(text, 32, "%u KB", (low + 1023) >> 10);
    }
}

void FormatDateTime(char* text, size_t size, const SYSTEMTIME& time) {
    std::snprintf(text, size, "%d/%02d/%02d/ %d:%02d", time.wYear, time.wMonth, time.wDay, time.wHour,
                  time.wMinute);
}

bool TimestampToLocalTime(uint32_t timestamp, SYSTEMTIME& local) {
    // The system's time zone with the daylight rule of that date, as the
    // plug-ins convert their local times (the C runtime would read the
    // zone from the TZ variable instead, which need not agree).
    constexpr uint64_t kTicksPerSecond = 10'000'000;
    constexpr uint64_t kUnixEpochAsFileTime = 116'444'736'000'000'000;
    const uint64_t ticks = kUnixEpochAsFileTime + timestamp * kTicksPerSecond;
    const FILETIME utc = {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    SYSTEMTIME utcFields;
    return FileTimeToSystemTime(&utc, &utcFields) && SystemTimeToTzSpecificLocalTime(nullptr, &utcFields, &local);
}

bool FileTimeToLocalTime(const FILETIME& time, SYSTEMTIME& local) {
    FILETIME localTime;
    return FileTimeToLocalFileTime(&time, &localTime) && FileTimeToSystemTime(&localTime, &local);
}

void FormatHex(char* text, size_t size, uint32_t value) { std::snprintf(text, size, "0x%08X", value); }

}  // namespace browser
