/*
 * Converts UTF-8 names to code page 932 by way of UTF-16, and DOS time stamps to Unix seconds by
 * way of FILETIME and SYSTEMTIME. The two conversions share no state. Neither returns a status: a
 * failed name comes back as an empty view, a failed time as 0.
 */
#include "local_conventions.h"

#include <windows.h>

#include <climits>

namespace axzip {
namespace {

constexpr UINT kCodePage932 = 932;
constexpr uint64_t kFileTimeTicksPerSecond = 10'000'000;
constexpr uint64_t kUnixEpochAsFileTime = 116'444'736'000'000'000;

// Read once: asking for the zone for every entry of a large listing would
// cost more than the listing itself.
const TIME_ZONE_INFORMATION& TimeZone() {
    static const TIME_ZONE_INFORMATION zone = [] {
        TIME_ZONE_INFORMATION z{};
        // A failed call leaves a zone without bias, so local time then counts as UTC.
        if (GetTimeZoneInformation(&z) == TIME_ZONE_ID_INVALID) z = TIME_ZONE_INFORMATION{};
        return z;
    }();
    return zone;
}

}  // namespace

// The view points into narrow_, so the next call on the same converter overwrites it.
std::string_view NameConverter::FromUtf8(std::string_view utf8) {
    if (utf8.empty() || utf8.size() > INT_MAX) return {};
    const int length = static_cast<int>(utf8.size());
    wide_.resize(utf8.size());  // never more UTF-16 units than UTF-8 bytes
    const int wideLength = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, wide_.data(), length);
    if (wideLength <= 0) return {};
    narrow_.resize(static_cast<size_t>(wideLength) * 2);  // at most two bytes a character
    const int narrowLength = WideCharToMultiByte(kCodePage932, 0, wide_.data(), wideLength, narrow_.data(),
                                                 static_cast<int>(narrow_.size()), nullptr, nullptr);
    if (narrowLength <= 0) return {};
    return std::string_view(narrow_.data(), static_cast<size_t>(narrowLength));
}

uint32_t LocalDosTimeToUnix(uint16_t dosDate, uint16_t dosTime) {
    FILETIME local;
    SYSTEMTIME localParts;
    SYSTEMTIME utcParts;
    FILETIME utc;
    if (dosDate == 0 || !DosDateTimeToFileTime(dosDate, dosTime, &local) ||
        !FileTimeToSystemTime(&local, &localParts) ||
        !TzSpecificLocalTimeToSystemTime(&TimeZone(), &localParts, &utcParts) ||
        !SystemTimeToFileTime(&utcParts, &utc)) {
        return 0;
    }
    const uint64_t ticks = (static_cast<uint64_t>(utc.dwHighDateTime) << 32) | utc.dwLowDateTime;
    // An earlier time would wrap the subtraction below.
    if (ticks <= kUnixEpochAsFileTime) return 0;
    const uint64_t seconds = (ticks - kUnixEpochAsFileTime) / kFileTimeTicksPerSecond;
    // DOS dates run to 2107, but 32-bit Unix seconds end in February 2106.
    return seconds > UINT32_MAX ? 0 : static_cast<uint32_t>(seconds);
}

}  // namespace axzip
