// Code page 932 byte strings: double-byte characters have a lead byte in
// 0x81-0x9F or 0xE0-0xFC, and their trail byte may be 0x5C, the backslash.
// Anything that looks for separators must step over such pairs whole.
// Header-only, so that the plug-ins (ours and the tests') and the codec
// library split and cut names as the program does without linking the
// program's libraries. The program's own text and path helpers build on
// these in core/mbcs.h.
#pragma once

#include <cstddef>
#include <string_view>

namespace base {

constexpr bool IsLeadByte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Where the text after the last backslash starts: 0 when the path holds
// none. "/" is not a separator here; a lead byte at the very end stands
// alone.
constexpr size_t FileNamePartOffset(std::string_view path) {
    size_t part = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        if (IsLeadByte(static_cast<unsigned char>(path[i])) && i + 1 < path.size()) {
            ++i;
        } else if (path[i] == '\\') {
            part = i + 1;
        }
    }
    return part;
}

// The length of the longest prefix of text of at most maxBytes that does
// not end inside a double-byte character; a lead byte at the very end
// stands alone.
constexpr size_t CharBoundaryLength(std::string_view text, size_t maxBytes) {
    size_t end = 0;
    while (end < text.size()) {
        const size_t width = IsLeadByte(static_cast<unsigned char>(text[end])) && end + 1 < text.size() ? 2 : 1;
        if (end + width > maxBytes) break;
        end += width;
    }
    return end;
}

}  // namespace base
