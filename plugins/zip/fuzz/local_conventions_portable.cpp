// Stand-ins for the native fuzzing build, which has no Windows code pages
// or time zones: UTF-8 names keep their ASCII and get "?" for everything
// else; DOS times are read as UTC.
#include "local_conventions.h"

namespace axzip {

std::string_view NameConverter::FromUtf8(std::string_view utf8) {
    narrow_.clear();
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            narrow_ += static_cast<char>(c);
        } else if ((c & 0xC0) != 0x80) {
            narrow_ += '?';  // one per character: continuation bytes add nothing
        }
    }
    return narrow_;
}

uint32_t LocalDosTimeToUnix(uint16_t dosDate, uint16_t dosTime) {
    const int year = 1980 + (dosDate >> 9);
    const unsigned month = (dosDate >> 5) & 15;
    const unsigned day = dosDate & 31;
    if (dosDate == 0 || month < 1 || month > 12 || day < 1) return 0;
    // Days from 1970-01-01 of a civil date (the usual shifted-year method).
    const int y = year - (month <= 2 ? 1 : 0);
    const int era = y / 400;
    const unsigned yearOfEra = static_cast<unsigned>(y - era * 400);
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    const long long days = era * 146097LL + dayOfEra - 719468;
    const long long seconds =
        days * 86400 + (dosTime >> 11) * 3600 + ((dosTime >> 5) & 63) * 60 + (dosTime & 31) * 2;
    return static_cast<uint32_t>(seconds);
}

}  // namespace axzip
