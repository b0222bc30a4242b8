// Code page 932 path helpers; a trail byte 0x5C is never a separator.
#include "path_helpers.h"

#include <vector>

#include "mbcs.h"
#include "plain_file_name.h"

namespace operations {
namespace {

// Positions of every single-byte "\" of the path (trail bytes skipped).
std::vector<size_t> Separators(std::string_view path, bool slashToo) {
    std::vector<size_t> found;
    for (size_t i = 0; i < path.size(); ++i) {
        auto c = static_cast<unsigned char>(path[i]);
        // A lead byte at the very end has no trail byte to skip and is passed as a single byte. In
        // the bytes 95 5C 5C 61 the scan steps over 95 5C and finds the separator at 2.
        if (core::IsLeadByte(c) && i + 1 < path.size()) {
            ++i;
        } else if (c == '\\' || (slashToo && c == '/')) {
            found.push_back(i);
        }
    }
    return found;
}

size_t FileNamePartStart(std::string_view path) {
    std::vector<size_t> separators = Separators(path, false);
    return separators.empty() ? 0 : separators.back() + 1;
}

// The last "." of the file-name part, or npos.
size_t ExtensionDot(std::string_view path) {
    // The scan may begin here because the name part starts at 0 or just after a single-byte
    // separator, so not inside a double-byte character.
    size_t start = FileNamePartStart(path);
    size_t dot = std::string_view::npos;
    for (size_t i = start; i < path.size(); ++i) {
        auto c = static_cast<unsigned char>(path[i]);
        if (core::IsLeadByte(c) && i + 1 < path.size()) {
            ++i;
        } else if (c == '.') {
            // Later dots overwrite earlier ones: a.tar.gz gives 5.
            dot = i;
        }
    }
    return dot;
}

bool IsLastByteSeparator(const std::string& path) {
    if (path.empty()) return false;
    // Scanned from the front, since a final 0x5C looks the same by itself whether it is a
    // separator or a trail byte.
    std::vector<size_t> separators = Separators(path, true);
    return !separators.empty() && separators.back() == path.size() - 1;
}

}  // namespace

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

std::string FolderOf(const std::string& path) {
    const char* name = core::GetFileNamePart(path.c_str());
    return path.substr(0, static_cast<size_t>(name - path.c_str()));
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
    // npos + 1 wraps to 0, so the doubled-separator test cannot match a first separator beyond 0.
    size_t previous = std::string::npos;
    // For C:\a\b\c the separators are 2, 4 and 6: 2 follows the drive's colon and is skipped, then
    // C:\a and C:\a\b are made. Final separators were trimmed so that the loop stops short of the
    // folder itself; otherwise the last call would find it already there and fail when okIfExists
    // is false.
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
    // The folder may have appeared since the first attempt, so okIfExists decides again.
    return GetLastError() == ERROR_ALREADY_EXISTS && okIfExists;
}

JoinResult JoinEntryPath(const std::string& folder, std::string_view recordPath, std::string_view fileName,
                         std::string& out) {
    std::string joined = folder;
    size_t begin = 0;
    std::vector<size_t> separators = Separators(recordPath, true);
    // The end of the path acts as one more separator, so the last element takes the same checks:
    // a/b is cut at 1 and 3. An empty path yields one empty element and adds nothing to folder.
    separators.push_back(recordPath.size());
    for (size_t end : separators) {
        std::string_view element = recordPath.substr(begin, end - begin);
        begin = end + 1;
        if (element.empty()) continue;
        if (!core::IsPlainFileName(element)) return JoinResult::kUnsafeName;
        joined.append(element);
        joined += '\\';
    }
    if (!fileName.empty()) {
        if (!core::IsPlainFileName(fileName)) return JoinResult::kUnsafeName;
        joined.append(fileName);
    }
    // Counted in bytes with the folder included: 259 pass and 260 are refused.
    if (joined.size() > kLongestPath) return JoinResult::kTooLong;
    if (!IsInsideFolder(folder, joined)) return JoinResult::kOutside;
    out = std::move(joined);
    return JoinResult::kJoined;
}

}  // namespace operations
