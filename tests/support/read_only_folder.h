// Makes a folder take no new files, as a read-only folder on a Unix file
// system does, for as long as the object lives. Wine ignores the read-only
// attribute of folders, so the folder's Unix permissions are changed (and,
// for root, whom permissions do not stop, its immutable flag).
#pragma once

#include <string>

namespace testing_support {

class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(std::string path);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    // False when this system cannot stop files being made there.
    bool Works() const { return works_; }

private:
    std::string path_;
    std::string unixPath_;
    bool works_ = false;
};

}  // namespace testing_support
