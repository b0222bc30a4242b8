/*
 * Reads a module's version resource once and answers lookups in it: the constructor leaves prefix_
 * empty on each failure, which is what makes Value return an empty string.
 */
#include "version_info.h"

#include <windows.h>

#include <cstdio>

namespace shell {

VersionInfo::VersionInfo(const char* path) {
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(path, &handle);
    if (size == 0) return;
    data_.resize(size);
    if (!GetFileVersionInfoA(path, 0, size, data_.data())) return;

    struct Translation {
        WORD language;
        WORD codePage;
    };
    Translation* translation = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(data_.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                        &length) ||
        length < sizeof(Translation)) {
        return;
    }
    char prefix[64];
    std::snprintf(prefix, sizeof prefix, "StringFileInfo\\%04x%04x\\", translation->language, translation->codePage);
    prefix_ = prefix;
}

std::string VersionInfo::Value(const char* name) const {
    if (!IsValid()) return {};
    std::string query = prefix_.substr(0, 126) + name;
    char* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(data_.data(), query.c_str(), reinterpret_cast<void**>(&value), &length) || !value) return {};
    // length can count the closing zero, so strnlen drops it; it also stops at length when there
    // is none.
    return std::string(value, strnlen(value, length));
}

}  // namespace shell
