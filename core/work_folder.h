// The program's private work folder, "~SPI" and four lower-case hexadecimal
// digits below the system's temporary folder, one for each running copy.
//
// Beside its folder a running copy keeps a lock file of the same name and
// ".lock", open without sharing and deleted when it is closed. The system
// closes it when the process ends, however it ends; so a work folder
// whose lock file can be opened belongs to no running copy: it is what a
// copy that crashed left behind, and the next copy to start removes it,
// holding the lock meanwhile. (The lock is not inside the folder, where a
// work copy of the same name could meet it.)
#pragma once

#include <string>
#include <string_view>

#include "unique_handle.h"

namespace core {

// "~SPI" and four lower-case hexadecimal digits: the only names of folders
// that are ever taken for our own.
bool IsWorkFolderName(std::string_view name);

class PrivateWorkFolder {
public:
    // Claims the first of parent~SPI0000\ to parent~SPIffff\ (parent ends
    // with a backslash) that no running copy holds, creating it if needed,
    // then removes the other work folders below parent that no running copy
    // holds. Without a claim, Path() is the last name tried.
    explicit PrivateWorkFolder(const std::string& parent);
    // Remove().
    ~PrivateWorkFolder();
    PrivateWorkFolder(const PrivateWorkFolder&) = delete;
    PrivateWorkFolder& operator=(const PrivateWorkFolder&) = delete;

    // The folder, with a trailing backslash.
    const std::string& Path() const { return path_; }
    bool IsHeld() const { return static_cast<bool>(lock_); }

    // Removes the folder with everything in it (links are removed, never
    // followed) and lets go of it. Only a held folder is removed.
    void Remove();

private:
    void RemoveUnheldOthers(const std::string& parent) const;

    std::string path_;
    base::UniqueFile lock_;
};

}  // namespace core
