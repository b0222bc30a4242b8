// The texts of the list's cells that both listings share.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace browser {

// text in a buffer of size bytes, cut between characters of code page 932
// when it does not fit.
void CopyCellText(std::string_view text, char* buffer, size_t size);

// A byte count given as two 32-bit halves: "%d KB" in whole kibibytes
// rounded up, "%d.%d MB" or "%d.%d GB", where the number after the point is
// the remainder counted in the next smaller unit (0 to 1023), not a decimal
// fraction. text holds at least 32 bytes.
void FormatSize(char* text, uint32_t low, uint32_t high);

// "2009/03/05/ 7:04": the slash and the blank after the day are the format's.
void FormatDateTime(char* text, size_t size, const SYSTEMTIME& time);

// An archive time stamp (seconds since 1970 UTC, read unsigned, so that
// 2^31 is in 2038) as calendar fields of the system's time zone.
bool TimestampToLocalTime(uint32_t timestamp, SYSTEMTIME& local);

// A file's time as local calendar fields, by the system's local file time.
bool FileTimeToLocalTime(const FILETIME& time, SYSTEMTIME& local);

// "0x%08X" of a record's position or CRC.
void FormatHex(char* text, size_t size, uint32_t value);

}  // namespace browser
