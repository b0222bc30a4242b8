#include "drag_files.h"

#include <windows.h>

#include <cstdio>

#include "mbcs.h"

namespace operations {
namespace {

// Names of other folders of this drag's kind that may be taken (by another
// drag of this run or another copy of the program) before one is free.
constexpr unsigned kFolderAttempts = 1000;
// Files of one name that one drag numbers before it leaves the entry out.
constexpr unsigned kNumberedNames = 10000;

// "stem (n).ext": the number goes before the extension (the text from the
// file name's last "."), so that the file keeps its type. A name that
// starts with its only "." has no extension.
std::string Numbered(const std::string& name, unsigned number) {
    size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) dot = name.size();
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, " (%u)", number);
    return name.substr(0, dot) + suffix + name.substr(dot);
}

}  // namespace

DragFiles::~DragFiles() {
    for (const std::string& path : paths_) DeleteFileA(path.c_str());
    // Only when it is empty: whatever else is in it is not ours to delete.
    if (!folder_.empty()) RemoveDirectoryA(folder_.c_str());
}

bool DragFiles::MakeFolder() {
    if (!folder_.empty()) return true;
    if (workFolder_.empty()) return false;  // never the current folder instead
    static unsigned next = 0;
    for (unsigned attempt = 0; attempt < kFolderAttempts; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, "~drag%lx-%u\\", GetCurrentProcessId(), ++next);
        std::string folder = workFolder_ + name;
        if (folder.size() > core::kLongestPath) return false;
        if (CreateDirectoryA(folder.c_str(), nullptr)) {
            folder_ = folder;
            return true;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS) return false;
    }
    return false;
}

bool DragFiles::FreePath(const std::string& name, std::string& path) const {
    for (unsigned number = 1; number <= kNumberedNames; ++number) {
        std::string candidate = number == 1 ? name : Numbered(name, number);
        if (core::JoinEntryPath(folder_, "", candidate, path) != core::JoinResult::kJoined) return false;
        // The folder is the drag's own: what is in it is what the drag
        // wrote, and the system's comparison of names decides whether a
        // name is taken.
        if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
    }
    return false;
}

bool DragFiles::Write(const ArchiveSource& source, const susie::FileEntryRecord& record) {
    std::string name(core::FieldText(record.filename));
    // A folder record, and names that would leave the folder or name a
    // device, are left out before anything is made.
    if (!core::IsPlainFileName(name) || !MakeFolder()) return false;
    std::string path;
    if (!FreePath(name, path)) return false;
    DWORD error = 0;
    if (!WriteEntryFile(source, record, path, error)) return false;
    paths_.push_back(path);
    return true;
}

}  // namespace operations
