// UTF-8 and JSON strings for the checker's output.
#include "json_text.h"

#include <windows.h>

#include <cstdio>

namespace checker {

std::string JsonString(std::string_view cp932) {
    const std::string text = Utf8(cp932);
    std::string out = "\"";
    // Unsigned matters: the UTF-8 byte 0xE3 is 227 here and passes through, while as a signed char
    // it would be negative and fall under the 0x20 test.
    for (unsigned char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\u%04x", c);
                    out += escape;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

void Print(const std::string& utf8) {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD written = 0;
    // A process without a standard output gets a null handle, and the text is dropped.
    if (out && out != INVALID_HANDLE_VALUE)
        WriteFile(out, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
}

}  // namespace checker
