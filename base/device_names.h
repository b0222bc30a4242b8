// Names that Windows opens as a device instead of a file, in any folder and
// with any extension ("nul.txt" is NUL). A name from outside that is one of
// them must not become a file name as it is. Plain C++, so that the ZIP
// plug-in's parser, which also builds natively for fuzzing, shares it.
#pragma once

#include <algorithm>
#include <string_view>

namespace base {

// Whether name, up to its first dot and without the blanks before that dot
// (which the system drops), is CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0 to
// COM9 or LPT0 to LPT9, in any case. A trail byte of code page 932 is never
// a dot, and a device name is ASCII only, so the bytes can be read one by one.
inline bool IsDeviceName(std::string_view name) {
    std::string_view stem = name.substr(0, name.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
    auto is = [](std::string_view text, std::string_view upper) {
        return text.size() == upper.size() &&
               std::equal(text.begin(), text.end(), upper.begin(), [](char c, char u) {
                   return (c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) == u;
               });
    };
    for (std::string_view device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
        if (is(stem, device)) return true;
    }
    return stem.size() == 4 && (is(stem.substr(0, 3), "COM") || is(stem.substr(0, 3), "LPT")) &&
           stem[3] >= '0' && stem[3] <= '9';
}

// The same for a UTF-16 name. Windows takes COM¹, COM², COM³ (and LPT¹...)
// for COM1 to COM3 too, which only a UTF-16 name can hold.
inline bool IsDeviceName(std::u16string_view name) {
    std::u16string_view stem = name.substr(0, name.find(u'.'));
    while (!stem.empty() && stem.back() == u' ') stem.remove_suffix(1);
    char ascii[8];  // longer than CONOUT$, the longest
    if (stem.size() > sizeof ascii) return false;
    for (size_t i = 0; i < stem.size(); ++i) {
        char16_t c = stem[i];
        if (i == 3) c = c == u'\u00B9' ? u'1' : c == u'\u00B2' ? u'2' : c == u'\u00B3' ? u'3' : c;
        if (c >= 0x80) return false;  // a device name is ASCII
        ascii[i] = static_cast<char>(c);
    }
    return IsDeviceName(std::string_view(ascii, stem.size()));
}

}  // namespace base
