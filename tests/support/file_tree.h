// What a folder holds, for tests that check that an operation wrote exactly
// the files it should and nothing anywhere else.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// The files below folder (sub-folders included), relative to it, sorted.
std::vector<std::string> FilesBelow(const std::string& folder);

// While it lives, the program's folder walks (core/folder_tree.h) take
// every folder named name as a link to a folder, as a junction that a
// plug-in or another program put there would be: Wine makes no links. Such
// a folder is a real one, so whatever a walk wrongly did through it shows
// in the files inside it.
class ScopedFoldersSeenAsLinks {
public:
    explicit ScopedFoldersSeenAsLinks(std::string name = "link");
    ~ScopedFoldersSeenAsLinks();
    ScopedFoldersSeenAsLinks(const ScopedFoldersSeenAsLinks&) = delete;
    ScopedFoldersSeenAsLinks& operator=(const ScopedFoldersSeenAsLinks&) = delete;

    // The paths of the folders a walk met and took for links.
    std::vector<std::string> Met() const;
};

// Leaves in folder what a copy of the program that crashed leaves in its
// work folder: the mark (core/work_folder.h), held by nobody; or, with
// other text, a file of the mark's name that is no mark.
void LeaveWorkFolderMark(const std::string& folder, const std::string& text = "");

// A file's last-write time as seconds since 1970-01-01 UTC; 0 when it
// cannot be read.
uint32_t LastWriteTimestamp(const std::string& path);

}  // namespace testing_support
