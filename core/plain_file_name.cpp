#include "plain_file_name.h"

#include <windows.h>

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

// The path made full by the system, in UTF-16, where no trail byte is
// taken for a separator and letter case can be compared; empty when the
// system cannot make it full.
std::wstring FullWidePath(const std::string& path) {
    const int length = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
    if (length <= 0) return {};
    std::wstring wide(length, L'\0');
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide.data(), length);
    std::wstring full(GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr), L'\0');
    if (full.empty()) return {};
    full.resize(GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr));
    return full;
}

}  // namespace

bool IsInsideFolder(const std::string& folder, const std::string& path) {
    if (folder.empty() || path.empty()) return false;
    std::wstring fullFolder = FullWidePath(folder);
    const std::wstring fullPath = FullWidePath(path);
    if (fullFolder.empty() || fullPath.empty()) return false;
    if (fullFolder.back() != L'\\') fullFolder += L'\\';
    const int prefix = static_cast<int>(fullFolder.size());
    return fullPath.size() > fullFolder.size() &&
           CompareStringOrdinal(fullPath.data(), prefix, fullFolder.data(), prefix, TRUE) == CSTR_EQUAL;
}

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
