#include "work_folder.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

namespace core {
namespace {

constexpr char kPrefix[] = "~SPI";
constexpr size_t kPrefixLength = sizeof kPrefix - 1;

// The lock of the work folder `folder` (without its trailing backslash):
// null while another copy holds it. A link in its place is opened itself,
// so that closing deletes the link and never what it points at.
base::UniqueFile Lock(const std::string& folder) {
    return base::UniqueFile(CreateFileA(
        (folder + ".lock").c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, OPEN_ALWAYS,
        FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

// A real folder, not a link to one nor a file.
bool IsRealFolder(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Everything inside folder (which ends with a backslash). A link, to a
// folder or a file, is removed itself; what it points at stays.
void RemoveContents(const std::string& folder) {
    WIN32_FIND_DATAA found;
    base::UniqueFind find(FindFirstFileA((folder + "*").c_str(), &found));
    if (!find) return;
    do {
        if (std::strcmp(found.cFileName, ".") == 0 || std::strcmp(found.cFileName, "..") == 0) continue;
        const std::string path = folder + found.cFileName;
        const DWORD attributes = found.dwFileAttributes;
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) RemoveContents(path + "\\");
            RemoveDirectoryA(path.c_str());
        } else {
            if ((attributes & FILE_ATTRIBUTE_READONLY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
                SetFileAttributesA(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
            DeleteFileA(path.c_str());
        }
    } while (FindNextFileA(find.get(), &found));
}

// The folder (given with its trailing backslash) and all it holds.
void RemoveTree(const std::string& folder) {
    RemoveContents(folder);
    RemoveDirectoryA(folder.c_str());  // fails, silently, when something stayed
}

}  // namespace

bool IsWorkFolderName(std::string_view name) {
    if (name.size() != kPrefixLength + 4 || name.substr(0, kPrefixLength) != kPrefix) return false;
    for (char c : name.substr(kPrefixLength)) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

PrivateWorkFolder::PrivateWorkFolder(const std::string& parent) {
    char name[16];
    for (unsigned n = 0; n <= 0xFFFF; ++n) {
        std::snprintf(name, sizeof name, "%s%04x", kPrefix, n);
        const std::string folder = parent + name;
        path_ = folder + "\\";
        base::UniqueFile lock = Lock(folder);
        if (!lock) continue;  // a running copy's
        if (!CreateDirectoryA(folder.c_str(), nullptr)) {
            // A file or a link of that name is stepped over; a folder that
            // nobody holds holds a crashed run's leftovers.
            if (!IsRealFolder(folder)) continue;
            RemoveContents(path_);
        }
        lock_ = std::move(lock);
        break;
    }
    RemoveUnheldOthers(parent);
}

PrivateWorkFolder::~PrivateWorkFolder() { Remove(); }

void PrivateWorkFolder::Remove() {
    if (!lock_) return;
    RemoveTree(path_);
    lock_.reset();  // and the lock file goes
}

void PrivateWorkFolder::RemoveUnheldOthers(const std::string& parent) const {
    WIN32_FIND_DATAA found;
    base::UniqueFind find(FindFirstFileA((parent + kPrefix + "*").c_str(), &found));
    if (!find) return;
    do {
        // The pattern also matches short names: only the full name counts.
        if (!IsWorkFolderName(found.cFileName) || !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
            (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
            continue;
        }
        const std::string folder = parent + found.cFileName;
        if (lock_ && folder + "\\" == path_) continue;
        base::UniqueFile lock = Lock(folder);
        if (lock) RemoveTree(folder + "\\");  // no running copy's
    } while (FindNextFileA(find.get(), &found));
}

}  // namespace core
