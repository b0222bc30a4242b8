#include "plain_file_name.h"

#include <cctype>
#include <string>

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

// CON, PRN, AUX, NUL, COM1-9, LPT1-9, also with an extension ("nul.txt"),
// and also with blanks before the dot, which the system trims.
bool IsDeviceName(std::string_view name) {
    std::string stem(name.substr(0, name.find('.')));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    for (char& c : stem) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL") return true;
    return stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) &&
           stem[3] >= '1' && stem[3] <= '9';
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
    return !IsDeviceName(name);
}

}  // namespace core
