// A folder on a disk of its own that holds only a few kilobytes, for as
// long as the object lives: a small tmpfs mounted on it. Needs the right
// to mount (root); Works() says whether it could be made.
#pragma once

#include <string>

namespace testing_support {

class SmallDisk {
public:
    // folder must exist and be empty.
    SmallDisk(std::string folder, unsigned kilobytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Works() const { return works_; }

private:
    std::string folder_;
    std::string unixPath_;
    bool works_ = false;
};

}  // namespace testing_support
