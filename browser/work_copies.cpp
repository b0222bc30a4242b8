/*
 * Writes each copy into a newly created numbered folder and records its path, which later removal
 * works from. Make records a path only once the file is complete. Remove and RemoveAllBut derive
 * the folder from the recorded path, delete its tree and drop the record, even if something in the
 * folder could not be deleted.
 */
#include "work_copies.h"

#include <algorithm>
#include <cstdio>

#include "folder_tree.h"
#include "mbcs.h"
#include "unique_handle.h"

namespace browser {
namespace {

// Folder names tried before giving up: others may be taken by another copy
// of the program that shares the work folder.
constexpr unsigned kFolderAttempts = 0x10000;

bool WriteNewFile(const std::string& path, const void* bytes, DWORD size) {
    base::UniqueFile file(
        CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY, nullptr));
    if (!file) return false;
    DWORD written = 0;
    // An empty entry succeeds without a write; a short write counts as failure.
    return size == 0 || (WriteFile(file.get(), bytes, size, &written, nullptr) && written == size);
}

}  // namespace

std::string WorkCopies::Make(const char* workFolder, std::string_view fileName, const void* bytes, DWORD size) {
    for (unsigned attempt = 0; attempt < kFolderAttempts; ++attempt) {
        char folderName[16];
        std::snprintf(folderName, sizeof folderName, "~%u\\", next_++);
        std::string folder = std::string(workFolder) + folderName;
        std::string path = folder + std::string(fileName);
        // Tested before anything is created: 259 characters and the terminator just fill MAX_PATH
        // (260).
        if (path.size() >= MAX_PATH) return {};
        if (!CreateDirectoryA(folder.c_str(), nullptr)) {
            // Only a taken name is worth another number.
            if (GetLastError() == ERROR_ALREADY_EXISTS) continue;
            return {};
        }
        if (!WriteNewFile(path, bytes, size)) {
            // WriteNewFile has closed its handle by now, so the partial file can be deleted.
            core::RemoveFolderTree(folder);
            return {};
        }
        paths_.push_back(path);
        return path;
    }
    return {};
}

void WorkCopies::Remove(const std::string& path) {
    auto it = std::find(paths_.begin(), paths_.end(), path);
    if (it == paths_.end()) return;
    core::RemoveFolderTree(core::FolderOf(*it));
    paths_.erase(it);
}

void WorkCopies::RemoveAllBut(std::initializer_list<std::string_view> kept) {
    std::vector<std::string> remaining;
    for (std::string& path : paths_) {
        if (std::find(kept.begin(), kept.end(), path) != kept.end()) {
            // Survivors are appended in their old order, which keeps Paths() oldest first.
            remaining.push_back(std::move(path));
        } else {
            core::RemoveFolderTree(core::FolderOf(path));
        }
    }
    paths_ = std::move(remaining);
}

}  // namespace browser
