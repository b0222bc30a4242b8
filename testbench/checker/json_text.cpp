// UTF-8 and JSON strings for the checker's output.
#include "json_text.h"

#include <windows.h>

#include <cstdio>

namespace checker {

// Goes by way of UTF-16, calling each conversion once for the size and once for the text. Lengths
// are passed explicitly, so the view needs no terminating null.
std::string Utf8(std::string_view cp932) {
    // MultiByteToWideChar treats a length of 0 as an error.
    if (cp932.empty()) return {};
    int wide = MultiByteToWideChar(932, 0, cp932.data(), static_cast<int>(cp932.size()), nullptr, 0);
    if (wide <= 0) return std::string(cp932);
    std::wstring w(static_cast<size_t>(wide), L'\0');
    MultiByteToWideChar(932, 0, cp932.data(), static_cast<int>(cp932.size()), w.data(), wide);
    int bytes = WideCharToMultiByte(CP_UTF8, 0, w.data(), wide, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), wide, out.data(), bytes, nullptr, nullptr);
    return out;
}

std::string JsonString(std::string_view cp932) {
    // Converted before escaping: in code page 932 the second byte of a character can be 0x5C, as
    // in 0x95 0x5C, and would be taken for a backslash. In UTF-8 such a byte is a real one.
    const std::string text = Utf8(cp932);
    std::string out = "\"";
    // As signed values, bytes from 0x80 up would be negative and pass for control characters.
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
    // The handle can be null when the process has no standard output.
    if (out && out != INVALID_HANDLE_VALUE)
        WriteFile(out, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
}

}  // namespace checker
