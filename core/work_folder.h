// The program's private work folder, "~SPI" and four lower-case hexadecimal
// digits below the system's temporary folder, one for each running copy.
//
// Other programs (and copies of older versions of this one) use names of
// that form too, so a folder is taken for ours only by its mark: a file
// inside it, written when the folder is made and kept open without sharing
// for as long as the copy runs. The system closes it when the process ends,
// however it ends, and the mark stays; so a marked folder whose mark can be
// opened belongs to no running copy: it is what a copy that crashed left
// behind, and the next copy to start removes it, holding the mark
// meanwhile. A folder without the mark is never touched. (Nothing the
// program puts into its folder takes the mark's place: work copies are made
// in folders of their own, and a held mark can be neither opened nor
// deleted.)
#pragma once

#include <string>
#include <string_view>

#include "unique_handle.h"

namespace core {

// "~SPI" and four lower-case hexadecimal digits: the only names of folders
// that are ever taken for our own, and only with the mark.
bool IsWorkFolderName(std::string_view name);

// The mark: a file of this name in the folder, holding this text.
inline constexpr char kWorkFolderMarkName[] = "tarnwick.lock";
inline constexpr char kWorkFolderMarkText[] = "Tarnwick work folder\r\n";

class PrivateWorkFolder {
public:
    // Claims the first of parent~SPI0000\ to parent~SPIffff\ (parent ends
    // with a backslash) that it can create, or that is marked and held by no
    // running copy (emptied then), then removes the other marked work
    // folders below parent that no running copy holds. Without a claim,
    // Path() is the last name tried.
    explicit PrivateWorkFolder(const std::string& parent);
    // Remove().
    ~PrivateWorkFolder();
    PrivateWorkFolder(const PrivateWorkFolder&) = delete;
    PrivateWorkFolder& operator=(const PrivateWorkFolder&) = delete;

    // The folder, with a trailing backslash.
    const std::string& Path() const { return path_; }
    bool IsHeld() const { return static_cast<bool>(mark_); }

    // Removes the folder with everything in it (links are removed, never
    // followed) and lets go of it. Only a held folder is removed.
    void Remove();

private:
    void RemoveUnheldOthers(const std::string& parent) const;

    std::string path_;
    base::UniqueFile mark_;
};

}  // namespace core
