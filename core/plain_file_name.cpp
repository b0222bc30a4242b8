#include "plain_file_name.h"

#include "device_names.h"
#include "mbcs.h"

namespace core {
namespace {

bool IsForbiddenSingleByte(unsigned char c) {
    if (c < 0x20 || c == 0x7F) return true;
    switch (c) {
    case '\\': case '/': case ':': case '<': case '>': case '"': case '|': case '?': case '*':
        return true;
    default:
        return false;
    }
}

}  // namespace

bool IsPlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (size_t i = 0; i < name.size(); ++i) {
        auto c = static_cast<unsigned char>(name[i]);
        if (core::IsLeadByte(c)) {
            // A lead byte needs its trail byte; a name cut in the middle of
            // a character is no name.
            if (i + 1 >= name.size() || name[i + 1] == '\0') return false;
            ++i;
            continue;
        }
        if (IsForbiddenSingleByte(c)) return false;
    }
    // The system drops trailing dots and blanks, so "a." would name "a".
    // (A trail byte is 0x40 or more, never a dot or a blank.)
    char last = name.back();
    if (last == '.' || last == ' ') return false;
    return !base::IsDeviceName(name);
}

}  // namespace core
