/*
 * Tests and cuts text by walking it from the start, since a byte 5C by itself may be a separator
 * or a trail byte.
 */
#include "mbcs.h"

namespace core {

const char* GetFileNamePart(const char* path) {
    return path + base::FileNamePartOffset(path);
}

bool EndsWithSeparator(std::string_view text) {
    bool separator = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) {
            separator = false;
            ++i;
        } else {
            separator = text[i] == '\\';
        }
    }
    return separator;
}

std::string_view CutAtCharBoundary(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    size_t end = 0;
    while (end < maxBytes) {
        size_t width = IsLeadByte(static_cast<unsigned char>(text[end])) ? 2 : 1;
        // With maxBytes 2, "a" and then a double-byte character stop at end 1, as 1 + 2 is over 2.
        if (end + width > maxBytes) break;
        end += width;
    }
    return text.substr(0, end);
}

}  // namespace core
