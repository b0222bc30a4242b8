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

namespace {

// The UTF-16 text of bytes in code page codePage, in out's buffer.
std::u16string_view ToUtf16(UINT codePage, std::string_view bytes, std::u16string& out) {
    if (bytes.empty() || bytes.size() > INT_MAX) return {};
    const int length = static_cast<int>(bytes.size());
    out.resize(bytes.size());  // never more UTF-16 units than bytes
    // WCHAR is char16_t's size and representation on Windows.
    static_assert(sizeof(WCHAR) == sizeof(char16_t));
    const int wideLength =
        MultiByteToWideChar(codePage, 0, bytes.data(), length, reinterpret_cast<LPWSTR>(out.data()), length);
    if (wideLength <= 0) return {};
    return std::u16string_view(out.data(), static_cast<size_t>(wideLength));
}

}  // namespace

std::string_view NameConverter::FromUtf8(std::string_view utf8) {
    const std::u16string_view wide = ToUtf16(CP_UTF8, utf8, utf16_);
    if (wide.empty()) return {};
    narrow_.resize(wide.size() * 2);  // at most two bytes a character
    const int narrowLength =
        WideCharToMultiByte(kCodePage932, 0, reinterpret_cast<LPCWSTR>(wide.data()), static_cast<int>(wide.size()),
                            narrow_.data(), static_cast<int>(narrow_.size()), nullptr, nullptr);
    if (narrowLength <= 0) return {};
    return std::string_view(narrow_.data(), static_cast<size_t>(narrowLength));
}

std::u16string_view NameConverter::Utf16FromUtf8(std::string_view utf8) {
    return ToUtf16(CP_UTF8, utf8, utf16_);
}

std::u16string_view NameConverter::Utf16FromCp932(std::string_view cp932) {
    return ToUtf16(kCodePage932, cp932, utf16_);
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
