// Code page 932 byte strings: double-byte characters have a lead byte in
// 0x81-0x9F or 0xE0-0xFC, and their trail byte may be 0x5C, the backslash.
// Anything that looks for separators must step over such pairs whole.
// Header-only, so that the plug-ins of the tests can split names as the
// program does without linking the program's libraries.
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

}  // namespace base
