// What entry records take from the system the plug-in runs on: the code
// page 932 text of a UTF-8 name, the UTF-16 text of either kind of name,
// and the UTC time of a DOS time stamp, which ZIP writers record in their
// own local time. The plug-in uses Windows for
// both (local_conventions_win32.cpp); the native fuzzing build has simple
// stand-ins (fuzz/local_conventions_portable.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace axzip {

// Keeps its buffers from name to name, so that a long listing does not
// allocate for each entry.
class NameConverter {
public:
    // Characters that code page 932 lacks come out as "?".
    std::string_view FromUtf8(std::string_view utf8);
    // Every character as it is; a broken sequence comes out as U+FFFD.
    std::u16string_view Utf16FromUtf8(std::string_view utf8);
    // As the system reads code page 932.
    std::u16string_view Utf16FromCp932(std::string_view cp932);

private:
    std::u16string utf16_;
    std::string narrow_;
};

// Seconds since 1970-01-01 UTC of a DOS date and time read as local time;
// 0 for no date or an impossible one.
uint32_t LocalDosTimeToUnix(uint16_t dosDate, uint16_t dosTime);

}  // namespace axzip
