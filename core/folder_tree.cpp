#include "folder_tree.h"

#include <atomic>
#include <cstring>
#include <vector>

#include "mbcs.h"
#include "unique_handle.h"

namespace core {
namespace {

std::atomic<FoundAttributesFilter> g_filter{nullptr};

struct Found {
    std::string path;
    DWORD attributes;
};

bool IsLink(DWORD attributes) { return attributes & FILE_ATTRIBUTE_REPARSE_POINT; }

std::string WithSeparator(const std::string& folder) {
    return EndsWithSeparator(folder) ? folder : folder + "\\";
}

// The names in folder (which ends with a backslash), listed in full before
// anything is done to them.
std::vector<Found> List(const std::string& folder) {
    std::vector<Found> names;
    WIN32_FIND_DATAA found;
    base::UniqueFind find(FindFirstFileA((folder + "*").c_str(), &found));
    if (!find) return names;
    do {
        if (std::strcmp(found.cFileName, ".") == 0 || std::strcmp(found.cFileName, "..") == 0) continue;
        std::string path = folder + found.cFileName;
        DWORD attributes = FoundAttributes(path, found.dwFileAttributes);
        names.push_back({std::move(path), attributes});
    } while (FindNextFileA(find.get(), &found));
    return names;
}

bool Visit(const std::string& folder, const std::function<bool(const std::string&)>& visit) {
    std::vector<std::string> folders;
    for (const Found& name : List(folder)) {
        if (IsLink(name.attributes)) continue;
        if (name.attributes & FILE_ATTRIBUTE_DIRECTORY) {
            folders.push_back(name.path + "\\");
        } else if (!visit(name.path)) {
            return false;
        }
    }
    for (const std::string& below : folders) {
        if (!Visit(below, visit)) return false;
    }
    return true;
}

// One name found in a folder being removed. Read-only is taken off a real
// file or folder only: set on a link, it would change what the link points
// at.
void Remove(const Found& name) {
    if (!IsLink(name.attributes) && (name.attributes & FILE_ATTRIBUTE_READONLY)) {
        SetFileAttributesA(name.path.c_str(), name.attributes & ~FILE_ATTRIBUTE_READONLY);
    }
    if (name.attributes & FILE_ATTRIBUTE_DIRECTORY) {
        if (!IsLink(name.attributes)) RemoveFolderContents(name.path + "\\");
        RemoveDirectoryA(name.path.c_str());  // a link to a folder goes as a folder
    } else {
        DeleteFileA(name.path.c_str());  // and a link to a file as a file
    }
}

}  // namespace

DWORD FoundAttributes(const std::string& path, DWORD attributes) {
    FoundAttributesFilter filter = g_filter.load();
    return filter && attributes != INVALID_FILE_ATTRIBUTES ? filter(path, attributes) : attributes;
}

bool IsRealFolder(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) && !IsLink(attributes);
}

void SetFoundAttributesFilter(FoundAttributesFilter filter) { g_filter.store(filter); }

// An empty name is no folder: its "\*" would list the root of the current drive.
bool VisitFilesBelow(const std::string& folder, const std::function<bool(const std::string& path)>& visit) {
    return folder.empty() || Visit(WithSeparator(folder), visit);
}

void RemoveFolderContents(const std::string& folder) {
    if (folder.empty()) return;
    for (const Found& name : List(WithSeparator(folder))) Remove(name);
}

bool RemoveFolderTree(const std::string& folder) {
    if (folder.empty()) return false;
    std::string path = WithSeparator(folder);
    path.pop_back();
    DWORD attributes = FoundAttributes(path, GetFileAttributesA(path.c_str()));
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;  // a file is not what was meant
    Remove({path, attributes});
    return GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES;
}

}  // namespace core
