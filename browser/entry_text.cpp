#include "entry_text.h"

#include <cstdio>
#include <ctime>

namespace browser {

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
    // The C runtime's local time applies the daylight rule of that date.
    __time64_t seconds = timestamp;
    std::tm fields;
    if (_localtime64_s(&fields, &seconds) != 0) return false;
    local = SYSTEMTIME{};
    local.wYear = static_cast<WORD>(fields.tm_year + 1900);
    local.wMonth = static_cast<WORD>(fields.tm_mon + 1);
    local.wDay = static_cast<WORD>(fields.tm_mday);
    local.wDayOfWeek = static_cast<WORD>(fields.tm_wday);
    local.wHour = static_cast<WORD>(fields.tm_hour);
    local.wMinute = static_cast<WORD>(fields.tm_min);
    local.wSecond = static_cast<WORD>(fields.tm_sec);
    return true;
}

bool FileTimeToLocalTime(const FILETIME& time, SYSTEMTIME& local) {
    FILETIME localTime;
    return FileTimeToLocalFileTime(&time, &localTime) && FileTimeToSystemTime(&localTime, &local);
}

void FormatHex(char* text, size_t size, uint32_t value) { std::snprintf(text, size, "0x%08X", value); }

}  // namespace browser
