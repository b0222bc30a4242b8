// Stand-ins for the native fuzzing build, which has no Windows code pages
// or time zones: UTF-8 names keep their ASCII and get "?" for everything
// else in code page 932, and are decoded in full to UTF-16 (U+FFFD for a
// broken sequence); code page 932 names keep their ASCII in UTF-16 and get
// U+FFFD for each other character; DOS times are read as UTC.
#include "local_conventions.h"

#include "code_page_932.h"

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

std::u16string_view NameConverter::Utf16FromUtf8(std::string_view utf8) {
    utf16_.clear();
    for (size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3
                              : lead >= 0xF0 && lead < 0xF5                ? 4
                                                                           : 0;
        char32_t code = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        size_t taken = 1;
        while (taken < length && i + taken < utf8.size() && (static_cast<unsigned char>(utf8[i + taken]) & 0xC0) == 0x80) {
            code = (code << 6) | (static_cast<unsigned char>(utf8[i + taken]) & 0x3F);
            ++taken;
        }
        const bool whole = length != 0 && taken == length &&
                           !(length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) &&
                           !(length == 4 && (code < 0x10000 || code > 0x10FFFF));
        if (!whole) {
            utf16_ += u'\uFFFD';
        } else if (code >= 0x10000) {
            utf16_ += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            utf16_ += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            utf16_ += static_cast<char16_t>(code);
        }
        i += taken;
    }
    return utf16_;
}

std::u16string_view NameConverter::Utf16FromCp932(std::string_view cp932) {
    utf16_.clear();
    for (size_t i = 0; i < cp932.size(); ++i) {
        const auto c = static_cast<unsigned char>(cp932[i]);
        if (c < 0x80) {
            utf16_ += static_cast<char16_t>(c);
            continue;
        }
        utf16_ += u'\uFFFD';
        if (base::IsLeadByte(c) && i + 1 < cp932.size()) ++i;
    }
    return utf16_;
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
