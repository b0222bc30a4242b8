#include "mbcs.h"

#include <vector>

#include "device_names.h"

namespace core {
namespace {

// Positions of every single-byte "\" of the path (trail bytes skipped).
std::vector<size_t> Separators(std::string_view path, bool slashToo) {
    std::vector<size_t> found;
    for (size_t i = 0; i < path.size(); ++i) {
        auto c = static_cast<unsigned char>(path[i]);
        if (IsLeadByte(c) && i + 1 < path.size()) {
            ++i;
        } else if (c == '\\' || (slashToo && c == '/')) {
            found.push_back(i);
        }
    }
    return found;
}

// The last "." of the file-name part, or npos.
size_t ExtensionDot(std::string_view path) {
    size_t start = base::FileNamePartOffset(path);
    size_t dot = std::string_view::npos;
    for (size_t i = start; i < path.size(); ++i) {
        auto c = static_cast<unsigned char>(path[i]);
        if (IsLeadByte(c) && i + 1 < path.size()) {
            ++i;
        } else if (c == '.') {
            dot = i;
        }
    }
    return dot;
}

bool IsLastByteSeparator(const std::string& path) {
    if (path.empty()) return false;
    std::vector<size_t> separators = Separators(path, true);
    return !separators.empty() && separators.back() == path.size() - 1;
}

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
    const std::wstring wide = ToWide(path.c_str());
    if (wide.empty()) return {};
    std::wstring full(GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr), L'\0');
    if (full.empty()) return {};
    full.resize(GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr));
    return full;
}

}  // namespace

std::string_view CutAtCharBoundary(std::string_view text, size_t maxBytes) {
    return text.substr(0, base::CharBoundaryLength(text, maxBytes));
}

std::wstring ToWide(const char* text) {
    int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (length <= 0) return {};
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), length);
    wide.resize(static_cast<size_t>(length) - 1);
    return wide;
}

std::string ToAnsi(const wchar_t* text) {
    int length = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return {};
    std::string ansi(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, -1, ansi.data(), length, nullptr, nullptr);
    ansi.resize(static_cast<size_t>(length) - 1);
    return ansi;
}

std::string Utf8(std::string_view cp932) {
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

const char* GetFileNamePart(const char* path) { return path + base::FileNamePartOffset(path); }

std::string FolderOf(const std::string& path) {
    const char* name = GetFileNamePart(path.c_str());
    return path.substr(0, static_cast<size_t>(name - path.c_str()));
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

size_t AddPathSeparator(std::string& path) {
    if (!path.empty() && !IsLastByteSeparator(path)) path += '\\';
    return path.size();
}

bool CutLastPathElement(std::string& path) {
    std::vector<size_t> separators = Separators(path, false);
    if (!separators.empty() && separators.back() == path.size() - 1) separators.pop_back();
    if (separators.empty()) return false;
    path.resize(separators.back());
    return true;
}

void RemoveExtension(std::string& path) {
    size_t dot = ExtensionDot(path);
    if (dot != std::string::npos) path.resize(dot);
}

void ReplaceExtension(std::string& path, std::string_view extension) {
    size_t dot = ExtensionDot(path);
    if (dot == std::string::npos) {
        path += '.';
    } else {
        path.resize(dot + 1);
    }
    path += extension;
}

bool CreateFolderTree(const std::string& path, bool okIfExists) {
    if (CreateDirectoryA(path.c_str(), nullptr)) return true;
    DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS) return okIfExists;
    if (error != ERROR_PATH_NOT_FOUND) return false;
    // A parent is missing: create them from the top down, then the folder.
    std::string trimmed = path;
    while (IsLastByteSeparator(trimmed)) trimmed.pop_back();
    size_t previous = std::string::npos;
    for (size_t separator : Separators(trimmed, true)) {
        // No folder before a root, a drive's root or a doubled separator
        // (a trail byte 0x5C before it is a character's end, not a root).
        bool empty = separator == 0 || separator == previous + 1 || trimmed[separator - 1] == ':';
        previous = separator;
        if (empty) continue;
        std::string parent = trimmed.substr(0, separator);
        if (!CreateDirectoryA(parent.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
    }
    if (CreateDirectoryA(path.c_str(), nullptr)) return true;
    return GetLastError() == ERROR_ALREADY_EXISTS && okIfExists;
}

JoinResult JoinEntryPath(const std::string& folder, std::string_view recordPath, std::string_view fileName,
                         std::string& out) {
    std::string joined = folder;
    size_t begin = 0;
    std::vector<size_t> separators = Separators(recordPath, true);
    separators.push_back(recordPath.size());
    for (size_t end : separators) {
        std::string_view element = recordPath.substr(begin, end - begin);
        begin = end + 1;
        if (element.empty()) continue;
        if (!IsPlainFileName(element)) return JoinResult::kUnsafeName;
        joined.append(element);
        joined += '\\';
    }
    if (!fileName.empty()) {
        if (!IsPlainFileName(fileName)) return JoinResult::kUnsafeName;
        joined.append(fileName);
    }
    if (joined.size() > kLongestPath) return JoinResult::kTooLong;
    if (!IsInsideFolder(folder, joined)) return JoinResult::kOutside;
    out = std::move(joined);
    return JoinResult::kJoined;
}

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
        if (IsLeadByte(c)) {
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
