// Code page 932 byte strings (see code_page_932.h): the program's helpers
// beyond what the plug-ins share.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "code_page_932.h"

namespace core {

using base::IsLeadByte;

// The text after the last backslash; the whole path when it holds none.
// "/" is not a separator here.
const char* GetFileNamePart(const char* path);

// Whether text ends with a backslash that is a separator, not the trail
// byte of a double-byte character ("表" is 95 5C).
bool EndsWithSeparator(std::string_view text);

// The longest prefix of text of at most maxBytes that does not end in the
// middle of a double-byte character.
std::string_view CutAtCharBoundary(std::string_view text, size_t maxBytes);

// A code page 932 text (as the program and the plug-ins hold them) as UTF-8,
// for what goes out to consoles, files and scripts; bytes that are no
// character come out as U+FFFD.
std::string Utf8(std::string_view cp932);

// A fixed-size text field of a plug-in record: the bytes up to the first
// zero, or the whole field when it has none.
template <size_t N>
std::string_view FieldText(const char (&field)[N]) {
    size_t n = 0;
    while (n < N && field[n] != '\0') ++n;
    return std::string_view(field, n);
}
template <size_t N>
std::string_view FieldText(const unsigned char (&field)[N]) {
    return FieldText(reinterpret_cast<const char(&)[N]>(field));
}

}  // namespace core
