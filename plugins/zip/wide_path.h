// Paths in UTF-16, as the plug-in opens and writes files whichever kind of
// call named them: the narrow exports' paths are turned into UTF-16 as the
// system's own narrow file functions turn them (the ANSI code page, or the
// OEM one after SetFileApisToOEM), so that both kinds reach the same file.
#pragma once

#include <windows.h>

#include <climits>
#include <cstring>
#include <string>

namespace axzip {

inline std::wstring WidePath(const char* path) {
    std::wstring wide;
    const size_t size = std::strlen(path);
    if (size == 0 || size > INT_MAX) return wide;
    const UINT codePage = AreFileApisANSI() ? CP_ACP : CP_OEMCP;
    wide.resize(size);  // never more UTF-16 units than bytes
    const int length =
        MultiByteToWideChar(codePage, 0, path, static_cast<int>(size), wide.data(), static_cast<int>(size));
    wide.resize(length > 0 ? static_cast<size_t>(length) : 0);
    return wide;
}

}  // namespace axzip
